// Runs the real editor page in a browser against lumentide-editor-bridge: the
// page is served from the plug-in's embedded tree, its posts go to the
// bridge's input and the bridge's reply scripts are evaluated in the page,
// as the plug-in's web view does.
//
//   import { chromium } from 'playwright-core';
//   import { openPluginPage } from '../../tools/editor_bridge/page_session.mjs';
//   const session = await openPluginPage(chromium, { bridge: '<path to lumentide-editor-bridge>' });
//   await session.page.waitForFunction(() => ...);
//   session.replies   // every message the plug-in sent, parsed, in order
//   session.posts     // every text the page posted, in order
//   session.send('@drop ["/tmp/x.wav"]');   // any bridge input line
//   session.onAnswer('@audio ', (text) => ...);   // the next answer line with that prefix
//   await session.close();
import { spawn } from 'node:child_process';
import readline from 'node:readline';

const REPLY_PREFIX = 'window.__ltPlugin && window.__ltPlugin.receive(';

export async function openPluginPage(chromium, options) {
  const bridge = spawn(options.bridge, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waitingAssets = [];
  const waitingAnswers = [];
  const replies = [];
  const posts = [];
  let page = null;
  const queuedScripts = [];

  readline.createInterface({ input: bridge.stdout }).on('line', (line) => {
    if (line.startsWith('@asset ')) {
      const resolve = waitingAssets.shift();
      if (resolve) resolve(JSON.parse(line.slice(7)));
      return;
    }
    if (line.startsWith('@')) {
      // A host line's answer ("@audio ...", "@state ..."): for the test, not the page.
      const at = waitingAnswers.findIndex((w) => line.startsWith(w.prefix));
      if (at >= 0) waitingAnswers.splice(at, 1)[0].resolve(line);
      return;
    }
    if (line.startsWith(REPLY_PREFIX)) replies.push(JSON.parse(line.slice(REPLY_PREFIX.length, -1)));
    if (page) page.evaluate(line).catch(() => {});
    else queuedScripts.push(line);
  });

  const send = (line) => bridge.stdin.write(line + '\n');
  const browser = await chromium.launch({
    executablePath: options.executablePath ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run'],
  });
  const context = await browser.newContext();
  // Calls of an exposed function can overtake one another (a large text
  // arrives later than a small one posted after it): each post carries its
  // number, and the posts reach the bridge in the page's order.
  let nextPost = 0;
  const early = new Map();
  await context.exposeFunction('__lumentideBridgePost', (n, text) => {
    early.set(n, text);
    while (early.has(nextPost)) {
      const next = early.get(nextPost);
      early.delete(nextPost);
      nextPost += 1;
      posts.push(next);
      send(next.replace(/[\r\n]/g, ' '));
    }
  });
  // What the plug-in's web view gives the page before its own scripts run.
  await context.addInitScript(() => {
    window.__LUMENTIDE_PLUGIN__ = true;
    Object.defineProperty(window, 'ipc', {
      value: Object.freeze({
        postMessage: (text) => {
          window.__lumentideBridgePosts = (window.__lumentideBridgePosts ?? 0) + 1;
          window.__lumentideBridgePost(window.__lumentideBridgePosts - 1, String(text));
        },
      }),
      writable: false,
    });
  });
  await context.route('http://lumentide.localhost/**', async (route) => {
    const answer = await new Promise((resolve) => {
      waitingAssets.push(resolve);
      send('@asset ' + route.request().url());
    });
    await route.fulfill({
      status: answer.status,
      contentType: answer.contentType || undefined,
      headers: answer.headers ?? {},
      body: Buffer.from(answer.body, 'base64'),
    });
  });
  page = await context.newPage();
  for (const script of queuedScripts.splice(0)) await page.evaluate(script).catch(() => {});
  await page.goto(options.address ?? 'http://lumentide.localhost/index.html');

  return {
    page,
    replies,
    posts,
    send,
    onAnswer(prefix, resolve) {
      waitingAnswers.push({ prefix, resolve: (line) => resolve(line.slice(prefix.length)) });
    },
    async close() {
      await browser.close();
      bridge.stdin.end();
      await new Promise((resolve) => bridge.once('exit', resolve));
    },
  };
}
