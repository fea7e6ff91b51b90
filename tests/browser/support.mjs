// What the browser tests share: starting a program that serves the web display, Debian's
// chromium through playwright-core, waiting on the mirror, and comparing pictures.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const { chromium } = await import(process.env.QX_PLAYWRIGHT);

// Starts `program` with `args` and answers { child, url } once it printed its ready line.
export function startProgram(program, args = [], env = {}) {
    return new Promise((resolve, reject) => {
        const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        let err = '';
        const timer = setTimeout(() => reject(new Error(`no ready line from ${program}: ${out}${err}`)), 30000);
        // The ready line may come on either stream (qxconsole announces on its error stream).
        const ready = () => {
            const m = (out + err).match(/ready at (https?:\/\/\S+)/);
            if (m) {
                clearTimeout(timer);
                resolve({ child, url: m[1], stderr: () => err });
            }
        };
        child.stdout.on('data', (d) => { out += d; ready(); });
        child.stderr.on('data', (d) => { err += d; ready(); });
        child.on('exit', (code) => {
            clearTimeout(timer);
            reject(new Error(`${program} exited with ${code}: ${err}`));
        });
    });
}

// Ends a started program with Ctrl+C and answers its exit code.
export function stopProgram(child) {
    return new Promise((resolve) => {
        if (child.exitCode !== null)
            return resolve(child.exitCode);
        child.removeAllListeners('exit');
        child.on('exit', (code, signal) => resolve(code ?? signal));
        child.kill('SIGINT');
    });
}

// `extraArgs` go to chromium after the usual ones.
export async function launchBrowser(extraArgs = []) {
    return chromium.launch({
        executablePath: process.env.QX_CHROMIUM || '/usr/bin/chromium',
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', ...extraArgs],
    });
}

// Opens the page and waits until its canvas has the whole screen and the mirror is built.
export async function openPage(browser, url, contextOptions = { viewport: { width: 1024, height: 768 } }) {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('canvas').dataset.frames >= 1 &&
        document.getElementById('mirror').dataset.updates >= 1);
    page.errors = errors;
    return page;
}

// Waits until `read` answers `want` (polling), and answers the last value read.
export async function eventually(read, want, timeout = 5000) {
    const until = Date.now() + timeout;
    let last;
    while (Date.now() < until) {
        last = await read();
        if (last === want)
            return last;
        await new Promise((r) => setTimeout(r, 25));
    }
    return last;
}

// Waits until the screen stops changing, so a screenshot shows a settled state.
export async function settle(page) {
    let frames = -1;
    for (;;) {
        await page.waitForTimeout(150);
        const now = await page.evaluate(() => Number(document.getElementById('canvas').dataset.frames));
        if (now === frames)
            return;
        frames = now;
    }
}

// Counts the pixels that differ between two PNG files (decoded by the browser itself), or
// answers -1 when their sizes differ.
export async function differingPixels(browser, pngA, pngB) {
    const page = await browser.newPage();
    const a = readFileSync(pngA).toString('base64');
    const b = readFileSync(pngB).toString('base64');
    const result = await page.evaluate(async ([a, b]) => {
        const load = async (data) => {
            const img = new Image();
            img.src = 'data:image/png;base64,' + data;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            const ctx = c.getContext('2d');
            ctx.drawImage(img, 0, 0);
            return ctx.getImageData(0, 0, img.width, img.height);
        };
        const ia = await load(a);
        const ib = await load(b);
        if (ia.width !== ib.width || ia.height !== ib.height)
            return -1;
        let diff = 0;
        for (let i = 0; i < ia.data.length; i += 4)
            if (ia.data[i] !== ib.data[i] || ia.data[i + 1] !== ib.data[i + 1] || ia.data[i + 2] !== ib.data[i + 2])
                ++diff;
        return diff;
    }, [a, b]);
    await page.close();
    return result;
}

export function tempDir() {
    return mkdtempSync(join(tmpdir(), 'qx-browser-'));
}
