// The token in Debian's chromium: the page trades it for a session cookie and takes it out
// of the address bar; a reload stays attached by the cookie; without either, nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startProgram, stopProgram, launchBrowser, openPage } from './support.mjs';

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
        assert.equal(await stopProgram(program.child), 0);
});

const attached = (page) => page.waitForFunction(() =>
    document.body.dataset.connected === 'true' && document.getElementById('canvas').dataset.frames >= 1 &&
    document.getElementById('mirror').dataset.updates >= 1);

test('the token leaves the address and a reload stays attached by the cookie', async () => {
    const page = await openPage(browser, program.url);
    const origin = new URL(program.url).origin;
    assert.equal(page.url(), origin + '/');
    assert.equal(await page.evaluate(() => location.search), '');
    // The cookie is the server's alone: the page's script cannot read it.
    assert.equal(await page.evaluate(() => document.cookie), '');
    const cookies = await page.context().cookies();
    assert.equal(cookies.length, 1);
    assert.match(cookies[0].name, /^qx-session-\d+$/);
    assert.equal(cookies[0].httpOnly, true);
    assert.equal(cookies[0].sameSite, 'Strict');
    assert.equal(cookies[0].expires, -1, 'a session cookie');

    await page.reload();
    await attached(page);
    assert.equal(page.url(), origin + '/');
    assert.deepEqual(page.errors, []);

    // Another browser without the cookie gets nothing at the bare address, and the whole
    // address of the ready line still works for it.
    const other = await browser.newContext();
    const bare = await other.newPage();
    assert.equal((await bare.goto(origin + '/')).status(), 403);
    await bare.goto(program.url);
    await attached(bare);
    assert.equal(bare.url(), origin + '/');
    await other.close();
    await page.context().close();
});
