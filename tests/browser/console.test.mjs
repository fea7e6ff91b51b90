// qxconsole in Debian's chromium, on a temporary store, worked through the accessible
// mirror as a user (or a screen reader) would: the Central alert page from the menu, Apply
// into the store, reload, a remote target, closing with unsaved changes, Hungarian, two
// browsers, and the page's pixels against the console's own screenshot.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, stopProgram, launchBrowser, openPage, eventually, settle, differingPixels, tempDir } from './support.mjs';

const build = process.env.QX_BUILD_DIR;
const consolePath = join(build, 'console/qxconsole');
let browser;

before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A console of its own on a fresh store and configuration.
function consoleEnvironment() {
    const dir = tempDir();
    return {
        dir,
        store: join(dir, 'store.db'),
        env: {
            QX_REGISTRY: join(build, 'registry.reg'),
            QX_CONSOLE_CONFIG: join(dir, 'console.ini'),
            QX_PROFILE_DIR: dir,
            QX_MUTEX_DIR: join(dir, 'mutex'),
            QX_SCREEN: '1024x768',
            QX_HOST: 'WEBHOST',
        },
    };
}

async function startConsole(environment, args = []) {
    return startProgram(consolePath, ['--store', environment.store, ...args], environment.env);
}

function storeValue(environment, item) {
    return execFileSync(join(build, 'store/qxstore'), ['--store', environment.store, 'get', 'Local:\\MailNotifier', item],
        { env: { ...process.env, ...environment.env } }).toString().trim();
}

async function chooseMenu(page, menu, item) {
    await page.getByRole('menubar').getByRole('menuitem', { name: menu }).click();
    const entry = page.getByRole('menu').getByRole('menuitem', { name: item });
    assert.equal(await eventually(() => entry.count(), 1), 1, `${menu} > ${item}`);
    await entry.click();
}

async function openSettings(page, menu = 'Settings', item = 'General settings') {
    await chooseMenu(page, menu, item);
    const mail = page.getByRole('checkbox', { name: menu === 'Settings' ? 'Mail notifying' : 'Üzenet továbbítás' });
    assert.equal(await eventually(() => mail.count(), 1), 1, 'the page opens');
    return mail;
}

// File > Add machine..., the name and domain typed, Enter; the tree shows the machine.
async function addMachine(page, host, domain) {
    await chooseMenu(page, 'File', 'Add machine...');
    const name = page.getByRole('textbox', { name: 'Machine name:' });
    assert.equal(await eventually(() => name.count(), 1), 1, 'the dialog asks for the name');
    await eventually(() => name.evaluate((el) => document.activeElement === el), true);
    await page.keyboard.type(host);
    await page.keyboard.press('Tab');
    await page.keyboard.type(domain);
    await page.keyboard.press('Enter');
    const machine = page.getByRole('treeitem', { name: `${host} (${domain}) (settings stored here)` });
    assert.equal(await eventually(() => machine.count(), 1), 1, 'the tree shows the machine');
}

test('the page opened in the browser equals the console\'s own screenshot', async () => {
    const environment = consoleEnvironment();
    const own = join(environment.dir, 'own.png');
    execFileSync(consolePath, ['--store', environment.store, '--screenshot', own], { env: { ...process.env, ...environment.env } });
    const program = await startConsole(environment);
    try {
        const page = await openPage(browser, program.url);
        await openSettings(page);
        // The pointer is parked where it rests after the console's own start.
        await page.mouse.move(1023, 767);
        await settle(page);
        const shot = join(environment.dir, 'page.png');
        await page.screenshot({ path: shot });
        assert.equal(await differingPixels(browser, own, shot), 0);
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});

test('settings made in the browser reach the store and every browser', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    try {
        const page = await openPage(browser, program.url);
        const mail = await openSettings(page);
        await mail.click();
        assert.equal(await eventually(() => mail.getAttribute('aria-checked'), 'true'), 'true');
        const errors = page.getByRole('treeitem', { name: 'Errors' });
        await eventually(() => errors.getAttribute('aria-disabled'), null);
        await errors.dispatchEvent('click');
        assert.equal(await eventually(() => errors.getAttribute('aria-checked'), 'true'), 'true');

        const edit = page.getByRole('textbox', { name: 'E-mail address:' });
        await edit.click();
        assert.equal(await eventually(() => edit.evaluate((el) => document.activeElement === el), true), true);
        await page.keyboard.type('admin@példa.hu');
        assert.equal(await eventually(() => edit.inputValue(), 'admin@példa.hu'), 'admin@példa.hu');
        await page.keyboard.press('Enter');
        const address = page.getByRole('tree', { name: 'Notify addresses' }).getByRole('treeitem', { name: 'admin@példa.hu' });
        assert.equal(await eventually(() => address.count(), 1), 1);

        // A second browser sees what the first one did.
        const second = await openPage(browser, program.url);
        assert.equal(await second.getByRole('checkbox', { name: 'Mail notifying' }).getAttribute('aria-checked'), 'true');
        assert.equal(await second.getByRole('treeitem', { name: 'admin@példa.hu' }).count(), 1);

        await page.getByRole('button', { name: 'Apply' }).click();
        assert.equal(await eventually(() => storeValue(environment, 'Enabled'), '1'), '1');
        assert.equal(storeValue(environment, 'Message Type'), '1');
        assert.equal(storeValue(environment, 'Address'), 'admin@példa.hu');

        await page.reload();
        await page.waitForFunction(() => document.getElementById('mirror').dataset.updates >= 1);
        assert.equal(await page.getByRole('checkbox', { name: 'Mail notifying' }).getAttribute('aria-checked'), 'true');
        assert.equal(await page.getByRole('treeitem', { name: 'Errors' }).getAttribute('aria-checked'), 'true');
        assert.deepEqual(page.errors, []);
        await page.context().close();
        await second.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});

test('a remote target shows the rights list; closing with unsaved changes asks, Cancel stays, No closes', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    let exited = false;
    try {
        const page = await openPage(browser, program.url);
        await openSettings(page);
        assert.equal(await page.getByRole('combobox').count(), 0, 'a local console hides the rights');
        await addMachine(page, 'BRANCH01', 'WORKGROUP');
        await page.getByRole('treeitem', { name: 'Halcyra Central Alert' }).nth(1).click();
        const rights = page.getByRole('combobox');
        assert.equal(await eventually(() => rights.count(), 1), 1, 'the rights list');

        const mail = page.getByRole('checkbox', { name: 'Mail notifying' });
        const was = await mail.getAttribute('aria-checked');
        await mail.click();
        await eventually(() => mail.getAttribute('aria-checked'), was === 'true' ? 'false' : 'true');
        await chooseMenu(page, 'File', 'Exit');
        const question = page.getByRole('alertdialog');
        assert.equal(await eventually(() => question.count(), 1), 1);
        await question.getByRole('button', { name: 'Cancel' }).click();
        assert.equal(await eventually(() => question.count(), 0), 0);
        assert.equal(program.child.exitCode, null, 'Cancel keeps the console');

        await chooseMenu(page, 'File', 'Exit');
        assert.equal(await eventually(() => question.count(), 1), 1);
        const closed = new Promise((resolve) => program.child.on('exit', resolve));
        await question.getByRole('button', { name: 'No' }).click();
        assert.equal(await closed, 0);
        exited = true;
        assert.equal(storeValue(environment, 'Enabled'), '0', 'No writes nothing');
        await page.context().close();
    } finally {
        if (!exited)
            await stopProgram(program.child);
    }
});

test('Ctrl+C with unsaved changes asks in the browser; a second Ctrl+C leaves without saving', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    let exited = false;
    try {
        const page = await openPage(browser, program.url);
        const mail = await openSettings(page);
        await mail.click();
        assert.equal(await eventually(() => mail.getAttribute('aria-checked'), 'true'), 'true');
        program.child.kill('SIGINT');
        const question = page.getByRole('alertdialog');
        assert.equal(await eventually(() => question.count(), 1), 1, 'the page asks first');
        const closed = new Promise((resolve) => program.child.on('exit', resolve));
        program.child.kill('SIGINT');
        assert.equal(await closed, 130);
        exited = true;
        assert.equal(storeValue(environment, 'Enabled'), '0', 'nothing was saved');
        await page.context().close();
    } finally {
        if (!exited)
            await stopProgram(program.child);
    }
});

test('the page says the console has ended, and why, and stops reconnecting', async () => {
    for (const [how, why, text] of [
        ['File > Exit', 'closed', 'The console has ended: it was closed.'],
        ['Ctrl+C', 'signalled', 'The console has ended: it was stopped by a signal (Ctrl+C).'],
    ]) {
        const environment = consoleEnvironment();
        const program = await startConsole(environment);
        let exited = false;
        try {
            const page = await openPage(browser, program.url);
            const closed = new Promise((resolve) => program.child.on('exit', resolve));
            if (how === 'Ctrl+C')
                program.child.kill('SIGINT');
            else
                await chooseMenu(page, 'File', 'Exit');
            assert.equal(await closed, 0, how);
            exited = true;
            assert.equal(await eventually(() => page.evaluate(() => document.body.dataset.ended), why), why, how);
            const status = page.getByRole('status');
            assert.ok((await status.textContent()).startsWith(text), await status.textContent());
            // No reconnecting over the last frame: the text stays.
            await page.waitForTimeout(600);
            assert.ok((await status.textContent()).startsWith(text));
            assert.deepEqual(page.errors, []);
            await page.context().close();
        } finally {
            if (!exited)
                await stopProgram(program.child);
        }
    }
});

test('a dropped connection to a running console reconnects', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    try {
        const page = await openPage(browser, program.url);
        const updates = await page.evaluate(() => Number(document.getElementById('mirror').dataset.updates));
        // A message the console refuses makes it drop this connection (and serve on).
        await page.evaluate(() => socket.send('not a message'));
        assert.equal(await eventually(() => page.evaluate((before) =>
            document.body.dataset.connected === 'true' &&
            Number(document.getElementById('mirror').dataset.updates) > before, updates), true), true,
        'the page is connected again and has the mirror afresh');
        assert.equal(await page.evaluate(() => document.body.dataset.ended), undefined);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});

test('the page in Hungarian', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment, ['--lang', 'hu']);
    try {
        const page = await openPage(browser, program.url);
        await openSettings(page, 'Beállítások', 'Általános beállítások');
        assert.equal(await page.getByRole('menubar').getByRole('menuitem', { name: 'Fájl' }).count(), 1);
        assert.equal(await page.evaluate(() => document.documentElement.lang), 'hu');
        const title = 'Felügyeleti konzol - Halcyra Központi Értesítő - Ez a gép (WEBHOST)';
        assert.equal(await eventually(() => page.title(), title), title, 'the title is the window caption');
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});

test('by keyboard alone: from the tree to a saved setting and back', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    try {
        const page = await openPage(browser, program.url);
        const tree = page.getByRole('tree', { name: 'Machines' });
        assert.equal(await tree.count(), 1, 'the machine tree is named');
        const focusedName = () => page.evaluate(() => {
            const el = document.activeElement;
            return el ? `${el.getAttribute('role') || el.tagName.toLowerCase()}:${el.getAttribute('aria-label') || ''}` : '';
        });
        assert.equal(await eventually(focusedName, 'tree:Machines'), 'tree:Machines');
        await page.keyboard.press('Enter');
        const mail = page.getByRole('checkbox', { name: 'Mail notifying' });
        assert.equal(await eventually(focusedName, 'checkbox:Mail notifying'), 'checkbox:Mail notifying');
        await page.keyboard.press('Space');
        assert.equal(await eventually(() => mail.getAttribute('aria-checked'), 'true'), 'true');
        for (let i = 0; i < 16 && await focusedName() !== 'button:Apply'; ++i) {
            await page.keyboard.press('Tab');
            await page.waitForTimeout(40);
        }
        assert.equal(await focusedName(), 'button:Apply');
        await page.keyboard.press('Space');
        assert.equal(await eventually(() => storeValue(environment, 'Enabled'), '1'), '1');
        const apply = page.getByRole('button', { name: 'Apply' });
        assert.equal(await eventually(() => apply.getAttribute('aria-disabled'), 'true'), 'true');
        assert.ok(await eventually(async () => (await page.getByText(/^Saved \d\d:\d\d:\d\d$/).count()) === 1, true));
        await page.keyboard.press('Tab');
        assert.equal(await eventually(focusedName, 'checkbox:Mail notifying'), 'checkbox:Mail notifying',
            'Tab after Apply reaches the next control');
        await page.keyboard.press('F6');
        assert.equal(await eventually(focusedName, 'tree:Machines'), 'tree:Machines');
        await page.keyboard.press('F6');
        assert.equal(await eventually(focusedName, 'checkbox:Mail notifying'), 'checkbox:Mail notifying');
        await page.screenshot({ path: join(build, 'browser_keyboard.png') });
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});

test('the mirror names and places what a screen reader needs', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    let exited = false;
    try {
        const page = await openPage(browser, program.url);
        // The menu bar worked by F10: the bar, then its open menu, name the highlighted item.
        await page.keyboard.press('F10');
        const bar = page.getByRole('menubar');
        assert.equal(await eventually(() => bar.evaluate((el) => el === document.activeElement &&
            document.getElementById(el.getAttribute('aria-activedescendant'))?.getAttribute('aria-label')), 'File'), 'File');
        await page.keyboard.press('Enter');
        const menu = page.getByRole('menu');
        assert.equal(await eventually(() => menu.evaluate((el) => el === document.activeElement &&
            document.getElementById(el.getAttribute('aria-activedescendant'))?.getAttribute('aria-label')).catch(() => null),
        'Add machine...'), 'Add machine...');
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');
        assert.equal(await eventually(() => menu.count(), 0), 0);

        await openSettings(page);
        // The frame around both groups has no caption: the check box on its edge names it.
        for (const name of ['Mail notifying', 'Message types', 'Notify addresses'])
            assert.equal(await page.getByRole('group', { name }).count(), 1, name);
        // The message types: place and set size, and the check state of each row shown, also
        // the one the tree's edge cuts.
        const types = page.getByRole('tree', { name: 'Message types' }).getByRole('treeitem');
        const rows = await types.evaluateAll((els) => els.map((el) => [el.getAttribute('aria-label'),
            el.getAttribute('aria-posinset'), el.getAttribute('aria-setsize'), el.getAttribute('aria-checked')]));
        assert.ok(rows.length >= 2, JSON.stringify(rows));
        rows.forEach(([name, pos, size, checked], i) => {
            assert.equal(pos, String(i + 1), name);
            assert.equal(size, '9', name);
            assert.equal(checked, 'false', name);
        });

        // The address book: a grid with column headers and cells.
        const mail = page.getByRole('checkbox', { name: 'Mail notifying' });
        await mail.click();
        await eventually(() => mail.getAttribute('aria-checked'), 'true');
        const browse = page.getByRole('button', { name: 'Browse ...' });
        await eventually(() => browse.getAttribute('aria-disabled'), null);
        await browse.click();
        const grid = page.getByRole('dialog', { name: 'Address book' }).getByRole('grid');
        assert.equal(await eventually(() => grid.count(), 1), 1);
        assert.deepEqual(await grid.getByRole('columnheader').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))),
            ['Name', 'Address']);
        const help = grid.getByRole('row', { name: 'Help desk helpdesk@example.com' });
        assert.equal(await help.count(), 1);
        assert.deepEqual(await help.getByRole('gridcell').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))),
            ['Help desk', 'helpdesk@example.com']);
        await page.screenshot({ path: join(build, 'browser_addressbook.png') });
        await page.getByRole('dialog', { name: 'Address book' }).getByRole('button', { name: 'Cancel' }).click();
        assert.equal(await eventually(() => grid.count(), 0), 0);
        assert.equal(await browse.getAttribute('aria-disabled'), null, 'Cancel leaves Browse enabled');
        assert.deepEqual(page.errors, []);
        // The page holds a change: leaving asks, and No drops it.
        await chooseMenu(page, 'File', 'Exit');
        const question = page.getByRole('alertdialog');
        assert.equal(await eventually(() => question.count(), 1), 1);
        const closed = new Promise((resolve) => program.child.on('exit', resolve));
        await question.getByRole('button', { name: 'No' }).click();
        assert.equal(await closed, 0);
        exited = true;
        await page.context().close();
    } finally {
        if (!exited)
            await stopProgram(program.child);
    }
});

test('F1 shows the console section of the README over the screen; Escape closes it', async () => {
    const environment = consoleEnvironment();
    const program = await startConsole(environment);
    try {
        const page = await openPage(browser, program.url);
        await page.keyboard.press('F1');
        const help = page.getByRole('dialog', { name: 'The console\'s help' });
        assert.equal(await eventually(() => help.count(), 1), 1);
        const text = await help.textContent();
        assert.ok(text.includes('F6 and Shift+F6 move the focus between the tree and the page'), text.slice(0, 200));
        assert.equal(await page.evaluate(() => document.activeElement.closest('#text-panel') !== null), true);
        await page.keyboard.press('Escape');
        assert.equal(await eventually(() => help.count(), 0), 0);
        assert.equal(await eventually(() => page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Machines'),
            'Machines', 'the focus follows the console again');
        assert.deepEqual(page.errors, []);
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
    }
});
