// The web display in Debian's chromium, against the display test program (the page's dialog
// 8073 in a frame, a report list, message boxes): pixels, the mirror, input, reconnection,
// several browsers, devicePixelRatio and the refusals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, stopProgram, launchBrowser, openPage, eventually, settle, differingPixels, tempDir } from './support.mjs';

const demo = join(process.env.QX_BUILD_DIR, 'tests/web/qx_display_demo');
let program;
let browser;

before(async () => {
    program = await startProgram(demo);
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    if (program)
        assert.equal(await stopProgram(program.child), 0, 'Ctrl+C ends the program cleanly');
});

test('the page as it opens equals the program\'s own screenshot', async () => {
    const dir = tempDir();
    const own = join(dir, 'own.png');
    execFileSync(demo, ['--screenshot', own]);
    // A second program, so the first one's state (changed by other tests) does not matter.
    const fresh = await startProgram(demo);
    try {
        const page = await openPage(browser, fresh.url);
        await settle(page);
        const shot = join(dir, 'page.png');
        await page.screenshot({ path: shot });
        assert.equal(await differingPixels(browser, own, shot), 0);
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(fresh.child), 0);
    }
});

test('a screen too large for one message arrives in strips and equals the program\'s own screenshot', async () => {
    // Above the size at which the server keeps what a browser shows: fills and raw tiles only.
    const env = { QX_SCREEN: '2400x1500' };
    const dir = tempDir();
    const own = join(dir, 'own.png');
    execFileSync(demo, ['--screenshot', own], { env: { ...process.env, ...env } });
    const large = await startProgram(demo, [], env);
    try {
        const page = await openPage(browser, large.url, { viewport: { width: 2400, height: 1500 } });
        await settle(page);
        const shot = join(dir, 'page.png');
        await page.screenshot({ path: shot });
        assert.equal(await differingPixels(browser, own, shot), 0);
        assert.ok(Number(await page.evaluate(() => document.getElementById('canvas').dataset.frames)) >= 4,
            'one message carries at most a megapixel');
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(large.child), 0);
    }
});

test('the mirror names the controls with their roles and states', async () => {
    const page = await openPage(browser, program.url);
    assert.equal(await page.getByRole('region', { name: 'Display test' }).count(), 1);
    assert.equal(await page.getByRole('checkbox', { name: 'Mail notifying' }).getAttribute('aria-checked'), 'false');
    assert.equal(await page.getByRole('tree', { name: 'Message types' }).count(), 1);
    assert.equal(await page.getByRole('treeitem', { name: 'Error' }).getAttribute('aria-checked'), 'false');
    assert.equal(await page.getByRole('textbox', { name: 'E-mail address:' }).count(), 1);
    assert.equal(await page.getByRole('combobox').textContent(), 'Readable and editable');
    assert.equal(await page.getByRole('row', { name: /Operations/ }).count(), 1);
    for (const name of ['Add', 'Remove', 'Apply', 'Browse...'])
        assert.equal(await page.getByRole('button', { name }).count(), 1, name);
    // The console's focus is the page's focus.
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Mail notifying');
    await page.context().close();
});

test('clicks, state images, typing Hungarian letters, Enter, paste and a message box', async () => {
    const page = await openPage(browser, program.url);
    const mail = page.getByRole('checkbox', { name: 'Mail notifying' });
    const before = await mail.getAttribute('aria-checked');
    await mail.click();
    assert.notEqual(await eventually(() => mail.getAttribute('aria-checked'), before === 'true' ? 'false' : 'true'), before);

    // A click without a pointer (a screen reader's) acts on the state image, as the mouse would.
    const error = page.getByRole('treeitem', { name: 'Error' });
    const was = await error.getAttribute('aria-checked');
    await error.dispatchEvent('click');
    assert.equal(await eventually(() => error.getAttribute('aria-checked'), was === 'true' ? 'false' : 'true'),
        was === 'true' ? 'false' : 'true');

    const edit = page.getByRole('textbox', { name: 'E-mail address:' });
    await edit.click();
    assert.equal(await eventually(() => edit.evaluate((el) => document.activeElement === el), true), true);
    await page.keyboard.type('győző@példa.hu');
    assert.equal(await eventually(() => edit.inputValue(), 'győző@példa.hu'), 'győző@példa.hu');
    await page.keyboard.press('Enter');
    assert.equal(await eventually(() => page.getByRole('treeitem', { name: 'győző@példa.hu' }).count(), 1), 1);
    assert.equal(await eventually(() => edit.inputValue(), ''), '');

    // A dead key's composed letter comes as the composition's text.
    await edit.evaluate((el) => {
        el.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true, data: '' }));
        el.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: 'é' }));
    });
    assert.equal(await eventually(() => edit.inputValue(), 'é'), 'é');
    await page.keyboard.press('Backspace');
    assert.equal(await eventually(() => edit.inputValue(), ''), '');

    // Pasting text keeps its first line.
    await edit.evaluate((el) => {
        const data = new DataTransfer();
        data.setData('text/plain', 'pasted@example.org\nsecond line');
        el.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data }));
    });
    assert.equal(await eventually(() => edit.inputValue(), 'pasted@example.org'), 'pasted@example.org');
    // Selecting all of it (as fill does) and typing replaces it.
    await edit.fill('x@example.org');
    assert.equal(await eventually(() => edit.inputValue(), 'x@example.org'), 'x@example.org');

    await page.getByRole('button', { name: 'Apply' }).click();
    const box = page.getByRole('alertdialog', { name: 'Display test' });
    assert.equal(await eventually(() => box.count(), 1), 1);
    const text = await box.getAttribute('aria-describedby');
    assert.equal(await page.locator('#' + text).textContent(), 'The settings were saved.');
    assert.equal(await page.getByRole('button', { name: 'OK' }).getAttribute('aria-keyshortcuts'), 'Enter');
    // The frame behind a modal box takes no input.
    assert.equal(await page.getByRole('region', { name: 'Display test' }).getAttribute('aria-disabled'), 'true');
    await page.keyboard.press('Enter');
    assert.equal(await eventually(() => box.count(), 0), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test('the wheel scrolls the tree that has the focus', async () => {
    const page = await openPage(browser, program.url);
    const tree = page.getByRole('tree', { name: 'Message types' });
    const box = await tree.boundingBox();
    assert.equal(await tree.getByRole('treeitem', { name: 'Shutdown' }).count(), 0, 'not shown yet');
    // The wheel goes to the focus window, as on the platform: a click gives the tree the focus.
    await page.mouse.click(box.x + box.width - 30, box.y + 4);
    assert.equal(await eventually(() => tree.evaluate((el) => document.activeElement === el), true), true);
    await page.mouse.wheel(0, 300);
    assert.equal(await eventually(() => tree.getByRole('treeitem', { name: 'Shutdown' }).count(), 1), 1);
    await page.mouse.wheel(0, -300);
    assert.equal(await eventually(() => tree.getByRole('treeitem', { name: 'Error' }).count(), 1), 1);
    await page.context().close();
});

test('a reloaded page and a second browser see the same state', async () => {
    const first = await openPage(browser, program.url);
    const detailed = first.getByRole('checkbox', { name: 'Detailed message' });
    const was = await detailed.getAttribute('aria-checked');
    const want = was === 'true' ? 'false' : 'true';
    await detailed.click();
    assert.equal(await eventually(() => detailed.getAttribute('aria-checked'), want), want);

    const second = await openPage(browser, program.url);
    assert.equal(await second.getByRole('checkbox', { name: 'Detailed message' }).getAttribute('aria-checked'), want);
    await first.reload();
    await first.waitForFunction(() => document.getElementById('mirror').dataset.updates >= 1);
    assert.equal(await first.getByRole('checkbox', { name: 'Detailed message' }).getAttribute('aria-checked'), want);

    // A change made in the second browser reaches the first.
    await second.getByRole('checkbox', { name: 'Detailed message' }).click();
    assert.equal(await eventually(() => first.getByRole('checkbox', { name: 'Detailed message' }).getAttribute('aria-checked'), was), was);
    await first.context().close();
    await second.context().close();
});

test('a high-density screen gets one screen pixel per whole device pixel', async () => {
    const page = await openPage(browser, program.url, { viewport: { width: 800, height: 600 }, deviceScaleFactor: 2 });
    const canvas = await eventually(() => page.evaluate(() => {
        const c = document.getElementById('canvas');
        return `${c.width}x${c.height} ${c.style.width}`;
    }), '800x600 800px');
    assert.equal(canvas, '800x600 800px');
    // The mirror is placed in CSS pixels over the same screen pixels.
    const box = await page.getByRole('checkbox', { name: 'Mail notifying' }).boundingBox();
    assert.ok(box.x > 0 && box.x < 100 && box.width > 50, JSON.stringify(box));
    await page.context().close();
});

test('no token, a wrong token, another origin and bad messages are refused', async () => {
    const base = program.url.split('?')[0];
    assert.equal((await fetch(base)).status, 403);
    assert.equal((await fetch(base + '?token=' + '0'.repeat(32))).status, 403);
    const ok = await fetch(program.url);
    assert.equal(ok.status, 200);
    assert.match(ok.headers.get('content-security-policy'), /script-src 'self'/);

    // A page of another origin (about:blank has none) cannot open the socket, even with the token.
    const other = await browser.newPage();
    const wsUrl = program.url.replace('http://', 'ws://').replace('/?', '/ws?');
    const otherOrigin = await other.evaluate((url) => new Promise((resolve) => {
        const ws = new WebSocket(url);
        ws.onopen = () => resolve('open');
        ws.onerror = () => resolve('refused');
    }), wsUrl);
    assert.equal(otherOrigin, 'refused');
    await other.close();

    // From the page's own origin, malformed messages close that socket; the display serves on.
    const page = await openPage(browser, program.url);
    for (const message of ['{bad json', JSON.stringify({ t: 'key', code: 'NoSuchKey', down: true }),
        JSON.stringify({ t: 'mouse', e: 'move', x: 1, y: 2, launch: true }), 'x'.repeat(100000)]) {
        const code = await page.evaluate(([url, message]) => new Promise((resolve) => {
            const ws = new WebSocket(url);
            ws.onopen = () => ws.send(message);
            ws.onclose = (e) => resolve(e.code);
        }), [wsUrl, message]);
        // An oversized message is cut off unread, so the browser may see the reset (1006).
        const allowed = message.length > 16384 ? [1006, 1009] : [1008];
        assert.ok(allowed.includes(code), `closed with ${code} after ${message.slice(0, 40)}`);
    }
    const mail = page.getByRole('checkbox', { name: 'Mail notifying' });
    const before = await mail.getAttribute('aria-checked');
    await mail.click();
    assert.notEqual(await eventually(() => mail.getAttribute('aria-checked'), before === 'true' ? 'false' : 'true'), before);
    await page.context().close();
});
