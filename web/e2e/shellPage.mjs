// Opening the built page for the shell's tests: stand-alone or in plug-in
// mode (the web view's flag and a recording `window.ipc`), collecting the
// console and page errors.
import { openBrowser } from './browser.mjs';
import { withTable } from './pageTable.mjs';

export const landscape = { width: 1180, height: 760 };
export const portrait = { width: 600, height: 960 };

/**
 * Runs `run(page, info)` on a fresh page. Options: plugin, viewport,
 * hasTouch, userAgent, init (a function run before the page's scripts, with
 * `initArg`), route (page => Promise, before loading).
 */
export async function withPage(server, options, run) {
  const browser = await openBrowser({
    viewport: options.viewport ?? landscape,
    hasTouch: options.hasTouch === true,
    ...(options.userAgent ? { userAgent: options.userAgent } : {}),
  });
  try {
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    const consoleLines = [];
    const errors = [];
    page.on('console', (m) => consoleLines.push(m.text()));
    page.on('pageerror', (e) => errors.push(e.message));
    await page.addInitScript((plugin) => {
      if (!plugin) return;
      window.__LUMENTIDE_PLUGIN__ = true;
      window.__posted = [];
      Object.defineProperty(window, 'ipc', {
        value: Object.freeze({ postMessage: (text) => window.__posted.push(text) }),
        writable: false,
      });
    }, options.plugin === true);
    if (options.init) await page.addInitScript(options.init, options.initArg);
    if (options.route) await options.route(page);
    await page.goto(`${server.origin}/`);
    if (options.waitForShell !== false) await page.getByTestId('frame-count').waitFor();
    await run(page, { consoleLines, errors });
    if (options.allowErrors !== true) {
      if (errors.length > 0) throw new Error(`page errors: ${errors.join('; ')}`);
    }
  } finally {
    await browser.close();
  }
}

/** Presses the middle of `locator`, moves the pointer by (dx, dy) in two stretches of four steps, and lets go. */
export async function dragBy(page, locator, dx, dy) {
  const box = await locator.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 4 });
  await page.mouse.move(x + dx, y + dy, { steps: 4 });
  await page.mouse.up();
}

export const reply = (message) => `window.__ltPlugin && window.__ltPlugin.receive(${JSON.stringify(message)})`;

/** Polls `fn` in the test until it answers true (generous deadline for a busy machine). */
export async function until(fn, message = 'condition', timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await fn()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${message}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

/** Polls `read` until `check` accepts its value, and answers that value; a timeout names the last one. */
export async function untilValue(read, check, message = 'condition', timeout = 15000) {
  let value;
  try {
    await until(async () => check((value = await read())), message, timeout);
  } catch (error) {
    throw new Error(`${error.message}: last value ${JSON.stringify(value)}`);
  }
  return value;
}

/**
 * Loads a table of `count` frames of `size` samples with the given shape into
 * the page's table store, reached through the preloaded table module (the
 * same module instance the page uses).
 */
export function loadTable(page, { name = 'Test', count, size = 256, rows = 1, layers = 1 }) {
  return withTable(
    page,
    (t, { name, count, size, rows, layers }) => {
      const frames = Array.from({ length: count }, (_, i) =>
        Float32Array.from({ length: size }, (_, x) => Math.sin((2 * Math.PI * (1 + (i % 5)) * x) / size)),
      );
      t.load(name, frames, undefined, rows, layers);
    },
    { name, count, size, rows, layers },
  );
}
