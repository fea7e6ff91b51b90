// The web display under TLS in Debian's chromium: a certificate made here, the page over
// https and its socket over wss, the screen as the program draws it, the cookie kept for
// TLS only. Chromium is told to accept the test certificate.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, stopProgram, launchBrowser, openPage, settle, differingPixels, tempDir } from './support.mjs';

const demo = join(process.env.QX_BUILD_DIR, 'tests/web/qx_display_demo');
const dir = tempDir();
const cert = join(dir, 'cert.pem');
const key = join(dir, 'key.pem');
let program;
let browser;

before(async () => {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=localhost',
        '-days', '1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
    program = await startProgram(demo, ['--tls-cert', cert, '--tls-key', key]);
    browser = await launchBrowser(['--ignore-certificate-errors']);
});

after(async () => {
    await browser?.close();
    if (program)
        assert.equal(await stopProgram(program.child), 0);
});

test('the page over https shows the screen through a wss socket', async () => {
    assert.match(program.url, /^https:\/\/127\.0\.0\.1:\d+\/\?token=/);
    const own = join(dir, 'own.png');
    execFileSync(demo, ['--screenshot', own]);

    const page = await openPage(browser, program.url);
    await settle(page);
    const shot = join(dir, 'page.png');
    await page.screenshot({ path: shot });
    assert.equal(await differingPixels(browser, own, shot), 0);
    assert.equal(await page.getByRole('checkbox', { name: 'Mail notifying' }).count(), 1);
    assert.deepEqual(page.errors, []);

    const origin = new URL(program.url).origin;
    assert.equal(page.url(), origin + '/');
    const cookies = await page.context().cookies();
    assert.equal(cookies.length, 1);
    assert.equal(cookies[0].secure, true, 'the session cookie goes over TLS only');
    await page.context().close();
});
