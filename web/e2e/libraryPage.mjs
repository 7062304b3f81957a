// Helpers for the library and export tests: the toasts, the browser library's
// files in the origin-private storage, and the table store.
import { withTable } from './pageTable.mjs';
import { until } from './shellPage.mjs';

/** Records every toast text into window.__toasts (an init script). */
export function recordToasts() {
  window.__toasts = [];
  new MutationObserver(() => {
    const text = document.querySelector('.toast[role="status"]')?.textContent ?? '';
    if (text !== '' && text !== window.__toasts.at(-1)) window.__toasts.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

export async function waitForToast(page, expected) {
  const match = (t) => (expected instanceof RegExp ? expected.test(t) : t === expected);
  await until(async () => (await page.evaluate(() => window.__toasts)).some(match), `the toast ${expected}`);
}

/** The browser library's files: path → size, and the bytes of one as base64. */
export function libraryFiles(page) {
  return page.evaluate(async () => {
    const out = {};
    async function walk(dir, prefix) {
      for await (const [name, handle] of dir.entries()) {
        const path = prefix === '' ? name : `${prefix}/${name}`;
        if (handle.kind === 'directory') await walk(handle, path);
        else out[path] = (await handle.getFile()).size;
      }
    }
    const root = await navigator.storage.getDirectory();
    await walk(await root.getDirectoryHandle('library', { create: true }), '');
    return out;
  });
}

export function libraryFileBytes(page, path) {
  return page.evaluate(async (path) => {
    let dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('library');
    const parts = path.split('/');
    const name = parts.pop();
    for (const part of parts) dir = await dir.getDirectoryHandle(part);
    const bytes = new Uint8Array(await (await (await dir.getFileHandle(name)).getFile()).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, path);
}

/** The page's table: name, shape, dirty flag, origin, first samples and keyframes. */
export function tableInfo(page) {
  return withTable(page, (t) => ({
    name: t.name,
    count: t.frames.length,
    rows: t.rows,
    layers: t.layers,
    frameSize: t.frameSize,
    dirty: t.dirty,
    origin: t.origin,
    first: Array.from(t.frames[0].slice(0, 4)),
    keyed: t.keys.flatMap((k, i) => (k ? [i] : [])),
  }));
}
