// A small static server for web/dist on 127.0.0.1, typed by extension the way the
// plug-in's protocol handler types its files.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The built page: web/dist, or the folder LUMENTIDE_DIST names (a build made with `vite build --outDir`). */
export const distDir = process.env.LUMENTIDE_DIST
  ? resolve(process.env.LUMENTIDE_DIST) + sep
  : fileURLToPath(new URL('../dist/', import.meta.url));

const types = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript',
  css: 'text/css',
  wasm: 'application/wasm',
  json: 'application/json',
  svg: 'image/svg+xml',
  png: 'image/png',
};

async function answer(request, response) {
  const path = decodeURIComponent((request.url ?? '/').split('?')[0]).replace(/^\/+/, '') || 'index.html';
  const file = normalize(join(distDir, path));
  if (!file.startsWith(distDir) && file + sep !== distDir) {
    response.writeHead(404).end('Not found');
    return;
  }
  try {
    if (!(await stat(file)).isFile()) throw new Error('not a file');
    const body = await readFile(file);
    const ext = path.includes('.') ? path.slice(path.lastIndexOf('.') + 1) : path;
    response.writeHead(200, { 'Content-Type': types[ext] ?? 'application/octet-stream' }).end(body);
  } catch {
    response.writeHead(404).end('Not found');
  }
}

/** Starts the server on a free port; resolves with its origin and a close function. */
export function serveDist() {
  const server = createServer((request, response) => void answer(request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}
