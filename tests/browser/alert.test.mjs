// "Send test alert" in the console's Settings menu, in Debian's chromium: the console asks this
// machine's alert daemon, the message box shows the answer, and the mail is in the local folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, stopProgram, launchBrowser, openPage, eventually, settle, tempDir } from './support.mjs';

const build = process.env.QX_BUILD_DIR;
let browser;

before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('Send test alert lands a mail in the local mail folder and says so in a message box', async () => {
    const dir = tempDir();
    const env = {
        ...process.env,
        QX_REGISTRY: join(build, 'registry.reg'),
        QX_STORE: join(dir, 'store.db'),
        QX_CONSOLE_CONFIG: join(dir, 'console.ini'),
        QX_ALERT_CONFIG: join(dir, 'qxalertd.ini'),
        QX_PROFILE_DIR: dir,
        QX_MUTEX_DIR: join(dir, 'mutex'),
        QX_SCREEN: '1024x768',
        LANG: 'C',
    };
    writeFileSync(env.QX_ALERT_CONFIG, `[Daemon]\nData folder = ${join(dir, 'alert')}\n[Journal]\nEnabled = no\n`);
    execFileSync(join(build, 'store/qxstore'), ['set', 'Local:\\MailNotifier', 'Address', 'admin@example.com; help@example.com', '--text'], { env });
    const daemon = spawn(join(build, 'alert/qxalertd'), [], { env, stdio: 'ignore' });
    const socket = join(dir, 'alert', 'qxalertd.sock');
    assert.equal(await eventually(() => existsSync(socket), true, 10000), true, 'the daemon listens');
    const program = await startProgram(join(build, 'console/qxconsole'), [], env);
    try {
        const page = await openPage(browser, program.url);
        await page.getByRole('menubar').getByRole('menuitem', { name: 'Settings' }).click();
        const entry = page.getByRole('menu').getByRole('menuitem', { name: 'Send test alert' });
        assert.equal(await eventually(() => entry.count(), 1), 1, 'Settings > Send test alert');
        await entry.click();
        const box = page.getByRole('alertdialog');
        assert.equal(await eventually(() => box.count(), 1, 10000), 1, 'a message box answers');
        const text = await box.textContent();
        assert.match(text, /The test alert was sent/);
        assert.match(text, /admin@example\.com: written to/);
        await settle(page);
        await page.screenshot({ path: join(build, 'console_test_alert.png') });
        await box.getByRole('button', { name: 'OK' }).click();
        assert.equal(await eventually(() => box.count(), 0), 0);

        const folder = join(dir, 'alert', 'Maildir', 'new');
        const mails = readdirSync(folder).map((f) => readFileSync(join(folder, f), 'utf8'));
        assert.equal(mails.length, 2);
        assert.deepEqual(mails.map((m) => m.match(/^To: (.*)$/m)[1]).sort(), ['admin@example.com', 'help@example.com']);
        assert.ok(mails.every((m) => /^Subject: \[Test alert\]/m.test(m)));
        await page.context().close();
    } finally {
        assert.equal(await stopProgram(program.child), 0);
        const stopped = new Promise((resolve) => daemon.on('exit', resolve));
        daemon.kill('SIGTERM');
        assert.equal(await stopped, 0);
        rmSync(dir, { recursive: true, force: true });
    }
});
