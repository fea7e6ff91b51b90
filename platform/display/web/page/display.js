// The console's screen in the browser: tiles drawn on a canvas, mouse and keyboard sent
// back, and the accessible mirror of the console's windows kept over the canvas.
'use strict';

forgetTokenInAddress();
const screenEl = document.getElementById('screen');
const canvas = document.getElementById('canvas');
const ctx = canvas.getContext('2d', { alpha: false });
const mirrorRoot = document.getElementById('mirror');
const keySink = document.getElementById('keys');
const statusEl = document.getElementById('status');

let socket = null;
let retryDelay = 250;
let ended = false;          // the console said it has ended: no reconnecting
let screenW = 0;
let screenH = 0;
let image = null;           // the whole screen as the page has it
let scale = 1;              // CSS pixels per screen pixel
let knownKeys = new Set();  // the KeyboardEvent.code values the console takes
let drawing = Promise.resolve();
const nodes = new Map();    // mirror id -> { el, data }
const keysDown = new Set(); // codes sent down and not yet up

function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN)
        socket.send(JSON.stringify(message));
}

// ---- screen size and devicePixelRatio ----

// Each screen pixel covers a whole number of device pixels (the integer part of the
// devicePixelRatio, at least one), so text stays sharp at any zoom.
function pixelsPerScreenPixel() {
    return Math.max(1, Math.floor(window.devicePixelRatio || 1));
}

function wantedSize() {
    const dpr = window.devicePixelRatio || 1;
    const k = pixelsPerScreenPixel();
    const clamp = (v) => Math.max(64, Math.min(8192, Math.floor(v)));
    return { w: clamp(window.innerWidth * dpr / k), h: clamp(window.innerHeight * dpr / k) };
}

function layout() {
    scale = pixelsPerScreenPixel() / (window.devicePixelRatio || 1);
    canvas.style.width = (screenW * scale) + 'px';
    canvas.style.height = (screenH * scale) + 'px';
    for (const node of nodes.values())
        place(node);
}

let resizeTimer = 0;
function sizeChanged() {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
        layout();
        send({ t: 'size', ...wantedSize() });
    }, 100);
}

function watchPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => {
        sizeChanged();
        watchPixelRatio();
    }, { once: true });
}

window.addEventListener('resize', sizeChanged);
watchPixelRatio();

// ---- tiles ----

async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function drawTiles(buffer) {
    const view = new DataView(buffer);
    const count = view.getUint16(1, true);
    // The tiles go into the image; the canvas takes the area they cover once, at the end.
    let left = Infinity, top = Infinity, right = 0, bottom = 0;
    let at = 3;
    for (let i = 0; i < count; ++i) {
        const x = view.getUint16(at, true);
        const y = view.getUint16(at + 2, true);
        const w = view.getUint16(at + 4, true);
        const h = view.getUint16(at + 6, true);
        const encoding = view.getUint8(at + 8);
        const length = view.getUint32(at + 9, true);
        at += 13;
        const payload = new Uint8Array(buffer, at, length);
        at += length;
        if (!image || x + w > screenW || y + h > screenH)
            continue;
        if (encoding === 2) {
            // One colour for the whole tile: its four bytes, as they are.
            if (length !== 4)
                continue;
            const words = new Uint32Array(image.data.buffer);
            const word = new Uint32Array(payload.slice().buffer)[0];
            for (let row = 0; row < h; ++row)
                words.fill(word, (y + row) * screenW + x, (y + row) * screenW + x + w);
        } else {
            const pixels = await inflate(payload);
            if (!image || x + w > screenW || y + h > screenH || pixels.length !== w * h * 4)
                continue;
            const data = image.data;
            for (let row = 0; row < h; ++row) {
                const to = ((y + row) * screenW + x) * 4;
                const from = row * w * 4;
                if (encoding === 1) {
                    for (let b = 0; b < w * 4; ++b)
                        data[to + b] ^= pixels[from + b];
                } else {
                    data.set(pixels.subarray(from, from + w * 4), to);
                }
            }
        }
        left = Math.min(left, x);
        top = Math.min(top, y);
        right = Math.max(right, x + w);
        bottom = Math.max(bottom, y + h);
    }
    if (image && right > left && right <= screenW && bottom <= screenH)
        ctx.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    canvas.dataset.frames = String(Number(canvas.dataset.frames || 0) + 1);
}

function newScreen(w, h) {
    screenW = w;
    screenH = h;
    canvas.width = w;
    canvas.height = h;
    image = ctx.createImageData(w, h);
    layout();
}

// ---- the accessible mirror ----

const focusable = new Set(['button', 'checkbox', 'radio', 'textbox', 'combobox', 'tree',
    'treeitem', 'grid', 'row', 'menuitem', 'menubar', 'menu']);
// Focused by the page alone (following the console), never by Tab in the browser.
const followOnly = new Set(['treeitem', 'row', 'menuitem', 'menubar', 'menu']);

function createElement(data) {
    let el;
    if (data.role === 'textbox') {
        el = document.createElement('input');
        el.type = 'text';
        el.autocomplete = 'off';
        el.spellcheck = false;
    } else if (data.role === 'button') {
        el = document.createElement('button');
        el.type = 'button';
    } else {
        el = document.createElement(data.role ? 'div' : 'span');
        if (data.role)
            el.setAttribute('role', data.role);
    }
    el.id = 'm-' + data.id;
    el.dataset.node = data.id;
    if (focusable.has(data.role))
        el.tabIndex = followOnly.has(data.role) ? -1 : 0;
    return el;
}

function setAttribute(el, name, value) {
    if (value === undefined || value === null) {
        el.removeAttribute(name);
    } else if (el.getAttribute(name) !== String(value)) {
        el.setAttribute(name, String(value));
    }
}

function update(node, data) {
    const el = node.el;
    node.data = data;
    if (data.role === '')
        el.textContent = data.name;
    else if (data.role === 'combobox')
        el.textContent = data.val || '';
    if (data.role !== '')
        setAttribute(el, 'aria-label', data.name || null);
    if (data.role === 'textbox' && document.activeElement !== el)
        el.value = data.val || '';
    else if (data.role === 'textbox' && !composing && el.value !== (data.val || ''))
        el.value = data.val || '';
    setAttribute(el, 'aria-disabled', data.dis ? 'true' : null);
    const checked = data.chk === undefined ? null : data.chk === 2 ? 'mixed' : String(data.chk === 1);
    setAttribute(el, 'aria-checked', checked);
    const selectable = data.role === 'treeitem' || data.role === 'row';
    setAttribute(el, 'aria-selected', selectable ? String(!!data.sel) : null);
    setAttribute(el, 'aria-expanded', data.exp === undefined ? null : String(data.exp));
    setAttribute(el, 'aria-level', data.lvl || null);
    setAttribute(el, 'aria-posinset', data.pos || null);
    setAttribute(el, 'aria-setsize', data.pos ? data.size : null);
    setAttribute(el, 'aria-haspopup', data.pop ? 'menu' : null);
    // The default push button is the one Enter presses.
    setAttribute(el, 'aria-keyshortcuts', data.def ? 'Enter' : null);
    el.dataset.default = data.def ? 'true' : 'false';
    if (data.role === 'alertdialog') {
        const textChild = [...nodes.values()].find((n) => n.data.p === data.id && n.data.role === '');
        setAttribute(el, 'aria-describedby', textChild ? textChild.el.id : null);
    }
    place(node);
}

function place(node) {
    const [x, y, w, h] = node.data.r;
    const parent = nodes.get(node.data.p);
    const px = parent ? parent.data.r[0] : 0;
    const py = parent ? parent.data.r[1] : 0;
    const style = node.el.style;
    style.left = ((x - px) * scale) + 'px';
    style.top = ((y - py) * scale) + 'px';
    style.width = (w * scale) + 'px';
    style.height = (h * scale) + 'px';
}

let followingFocus = false;

// A menu bar or menu names its highlighted item as its active descendant.
function markActiveMenuItems() {
    const active = new Map();
    for (const node of nodes.values())
        if (node.data.role === 'menuitem' && node.data.sel)
            active.set(node.data.p, node.el.id);
    for (const node of nodes.values())
        if (node.data.role === 'menubar' || node.data.role === 'menu')
            setAttribute(node.el, 'aria-activedescendant', active.get(node.data.id) || null);
}

function applyMirror(message) {
    if (message.reset) {
        nodes.clear();
        mirrorRoot.replaceChildren();
    }
    for (const id of message.del) {
        const node = nodes.get(id);
        if (node) {
            node.el.remove();
            nodes.delete(id);
        }
    }
    for (const data of message.set) {
        let node = nodes.get(data.id);
        if (!node) {
            node = { el: createElement(data), data };
            nodes.set(data.id, node);
        }
        update(node, data);
    }
    if (message.order) {
        for (const id of message.order) {
            const node = nodes.get(id);
            if (!node)
                continue;
            const parent = nodes.get(node.data.p);
            (parent ? parent.el : mirrorRoot).appendChild(node.el);
        }
        for (const node of nodes.values())
            place(node);
    }
    for (const data of message.set)
        if (data.role === 'alertdialog')
            update(nodes.get(data.id), data);
    markActiveMenuItems();
    // The page's focus follows the console's, so a screen reader reads what has it: an open
    // menu (the innermost) or the worked menu bar before the control that keeps the focus.
    const all = [...nodes.values()];
    const focused = all.filter((n) => n.data.foc && n.data.role === 'menu').pop() ||
        all.find((n) => n.data.foc && n.data.role === 'menubar') || all.find((n) => n.data.foc);
    if (focused && document.activeElement !== focused.el && document.hasFocus() && !textPanel) {
        followingFocus = true;
        focused.el.focus({ preventScroll: true });
        followingFocus = false;
    }
    followTitle();
    mirrorRoot.dataset.updates = String(Number(mirrorRoot.dataset.updates || 0) + 1);
}

// A focus the page's user gave a mirror element goes to that control in the console.
mirrorRoot.addEventListener('focusin', (e) => {
    const id = e.target.dataset && e.target.dataset.node;
    if (id && !followingFocus)
        send({ t: 'focus', id });
});

// A click without a pointer (a screen reader's, or a keyboard's on the element) acts where
// a mouse would: the console clicks the control's action point.
mirrorRoot.addEventListener('click', (e) => {
    const el = e.target.closest('[data-node]');
    if (el && e.detail === 0)
        send({ t: 'act', id: el.dataset.node });
});

// ---- mouse ----

function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return { x: Math.floor((e.clientX - r.left) / scale), y: Math.floor((e.clientY - r.top) / scale) };
}

let pendingMove = null;
function flushMove() {
    if (pendingMove) {
        send({ t: 'mouse', e: 'move', ...pendingMove });
        pendingMove = null;
    }
}

screenEl.addEventListener('mousedown', (e) => {
    if (e.button > 2)
        return;
    e.preventDefault();
    // Typed text has an editable element to arrive in until the page's focus follows the
    // console's to the control clicked.
    if (!editable(document.activeElement))
        keySink.focus({ preventScroll: true });
    pendingMove = screenPoint(e);
    flushMove();
    send({ t: 'mouse', e: 'down', b: e.button, ...screenPoint(e) });
});

window.addEventListener('mouseup', (e) => {
    if (e.button > 2)
        return;
    flushMove();
    send({ t: 'mouse', e: 'up', b: e.button, ...screenPoint(e) });
});

window.addEventListener('mousemove', (e) => {
    const first = !pendingMove;
    pendingMove = screenPoint(e);
    if (first)
        requestAnimationFrame(flushMove);
});

screenEl.addEventListener('wheel', (e) => {
    e.preventDefault();
    const perUnit = e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 800 : 1;
    const d = Math.max(-12000, Math.min(12000, Math.round(-e.deltaY * perUnit * 120 / 100)));
    if (d) {
        flushMove();
        send({ t: 'mouse', e: 'wheel', d, ...screenPoint(e) });
    }
}, { passive: false });

screenEl.addEventListener('contextmenu', (e) => e.preventDefault());

// ---- keyboard ----

let composing = false;

function editable(el) {
    return el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA');
}

// A key that types a character goes as text (the browser's keyboard layout and dead keys
// decide it); every other key, and any key with Ctrl or Alt, goes as its virtual key.
document.addEventListener('keydown', (e) => {
    if (inTextPanel(e.target)) {
        if (e.key === 'Escape') {
            e.preventDefault();
            closeText();
        }
        return;
    }
    if (e.isComposing || e.keyCode === 229 || e.key === 'Dead' || e.key === 'AltGraph')
        return;
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const chord = (e.ctrlKey || e.altKey || e.metaKey) && !altGraph;
    const character = [...e.key].length === 1 && e.code !== 'Space';
    if (character && !chord) {
        if (!editable(e.target)) {
            e.preventDefault();
            send({ t: 'text', s: e.key });
        }
        return; // an editable element's beforeinput brings the text
    }
    // Ctrl+V and Shift+Insert paste the browser's clipboard (the paste event below).
    if ((e.code === 'KeyV' && e.ctrlKey && !e.altKey) || (e.code === 'Insert' && e.shiftKey))
        return;
    if (!knownKeys.has(e.code))
        return;
    e.preventDefault();
    keysDown.add(e.code);
    send({ t: 'key', code: e.code, down: true });
});

document.addEventListener('keyup', (e) => {
    if (!keysDown.has(e.code))
        return;
    e.preventDefault();
    keysDown.delete(e.code);
    send({ t: 'key', code: e.code, down: false });
});

// Keys held when the page loses the focus are let go, so none stays down in the console.
window.addEventListener('blur', () => {
    for (const code of keysDown)
        send({ t: 'key', code, down: false });
    keysDown.clear();
});

document.addEventListener('beforeinput', (e) => {
    if (!editable(e.target))
        return;
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') {
        e.preventDefault();
        replaceSelectedAll(e.target);
        if (e.data)
            send({ t: 'text', s: e.data });
    } else if (e.inputType !== 'insertCompositionText') {
        e.preventDefault(); // the console's control keeps the text
    }
});

document.addEventListener('compositionstart', () => { composing = true; });
document.addEventListener('compositionend', (e) => {
    composing = false;
    if (e.data)
        send({ t: 'text', s: e.data });
    keySink.value = '';
    const node = nodes.get(e.target.dataset && e.target.dataset.node);
    if (node && node.data.role === 'textbox')
        e.target.value = node.data.val || '';
});

document.addEventListener('paste', (e) => {
    if (inTextPanel(e.target))
        return;
    e.preventDefault();
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    if (text)
        send({ t: 'paste', s: text.slice(0, 4096) });
});

// Text typed over the whole of a mirror edit's text, selected in the page (as a test's fill
// does), replaces the console's text: it is selected first the way a user would, with Home
// and Shift+End.
function replaceSelectedAll(el) {
    if (el === keySink || el.value.length === 0 || el.selectionStart !== 0 ||
        el.selectionEnd !== el.value.length)
        return;
    for (const [code, down] of [['Home', true], ['Home', false], ['ShiftLeft', true],
        ['End', true], ['End', false], ['ShiftLeft', false]])
        send({ t: 'key', code, down });
}

// ---- the page's own texts, language and title ----

const pageTexts = {
    en: {
        lost: 'Connection lost; reconnecting…',
        close: 'Close',
        closed: 'The console has ended: it was closed. Start it again to go on.',
        signalled: 'The console has ended: it was stopped by a signal (Ctrl+C). Start it again to go on.',
    },
    hu: {
        lost: 'A kapcsolat megszakadt; újrakapcsolódás…',
        close: 'Bezárás',
        closed: 'A konzol leállt: bezárták. Indítsa el újra a folytatáshoz.',
        signalled: 'A konzol leállt: jelzés állította le (Ctrl+C). Indítsa el újra a folytatáshoz.',
    },
};

function say(key) {
    const lang = document.documentElement.lang;
    return (pageTexts[lang] || pageTexts.en)[key] || pageTexts.en[key];
}

// The document's language is the console's.
function setLanguage(lang) {
    if (typeof lang === 'string' && /^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$/.test(lang))
        document.documentElement.lang = lang;
}

// The document's title is the caption of the console's main window (the bottom-most
// top-level window), so the browser's tab and a screen reader name what is shown.
function followTitle() {
    for (const node of nodes.values())
        if (node.data.p === '' && node.data.role === 'region') {
            if (node.data.name && document.title !== node.data.name)
                document.title = node.data.name;
            return;
        }
}

// ---- a text the console shows beside its screen (its help) ----

let textPanel = null;

// Shows the text over the screen until Close or Escape; the keys typed there stay in the page.
function showText(title, text) {
    closeText();
    const panel = document.createElement('div');
    panel.id = 'text-panel';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-modal', 'true');
    panel.setAttribute('aria-label', String(title));
    const head = document.createElement('h1');
    head.textContent = String(title);
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = say('close');
    close.addEventListener('click', closeText);
    const body = document.createElement('pre');
    body.textContent = String(text);
    body.tabIndex = 0;
    panel.append(head, close, body);
    document.body.appendChild(panel);
    textPanel = panel;
    body.focus();
}

function closeText() {
    if (!textPanel)
        return;
    textPanel.remove();
    textPanel = null;
    const focused = [...nodes.values()].find((n) => n.data.foc);
    (focused ? focused.el : keySink).focus({ preventScroll: true });
}

function inTextPanel(el) {
    return textPanel !== null && textPanel.contains(el);
}

// ---- connection ----

// The page's answer set a session cookie that stands for the token from here on: the
// address loses the token, so neither the history nor the address bar keeps it, and a
// reload or a reconnection shows the cookie instead.
function forgetTokenInAddress() {
    const params = new URLSearchParams(location.search);
    if (!params.has('token'))
        return;
    params.delete('token');
    const query = params.toString();
    history.replaceState(history.state, '', location.pathname + (query ? '?' + query : '') +
        location.hash);
}

function showStatus(text) {
    statusEl.textContent = text;
}

// The console said goodbye: the page says that it has ended, and why, and stays as it was.
function consoleEnded(why) {
    ended = true;
    document.body.dataset.ended = why === 'signalled' ? 'signalled' : 'closed';
    showStatus(say(document.body.dataset.ended));
}

function connect() {
    const ws = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws`);
    ws.binaryType = 'arraybuffer';
    socket = ws;
    ws.addEventListener('open', () => {
        retryDelay = 250;
        showStatus('');
        document.body.dataset.connected = 'true';
        send({ t: 'size', ...wantedSize() });
    });
    ws.addEventListener('message', (e) => {
        if (typeof e.data !== 'string') {
            const buffer = e.data;
            drawing = drawing.then(() => drawTiles(buffer)).catch(() => {});
            return;
        }
        const message = JSON.parse(e.data);
        // The goodbye counts at once: the socket's close follows right behind it.
        if (message.t === 'end') {
            consoleEnded(message.why);
            return;
        }
        // Tiles and mirror changes are applied in the order they came.
        drawing = drawing.then(() => {
            if (message.t === 'screen')
                newScreen(message.w, message.h);
            else if (message.t === 'tree')
                applyMirror(message);
            else if (message.t === 'text')
                showText(message.title, message.text);
            else if (message.t === 'hello') {
                knownKeys = new Set(message.keys);
                setLanguage(message.lang);
            }
        });
    });
    ws.addEventListener('close', () => {
        document.body.dataset.connected = 'false';
        if (socket !== ws)
            return;
        socket = null;
        if (ended)
            return;
        showStatus(say('lost'));
        setTimeout(connect, retryDelay);
        retryDelay = Math.min(retryDelay * 2, 5000);
    });
}

connect();
