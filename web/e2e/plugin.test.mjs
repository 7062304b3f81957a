// The page inside the plug-in: the start-up flag, the reply script and what gets posted.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist } from './server.mjs';
import { reply, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

/** Loads the page with the web view's start-up flag and a recording `window.ipc`. */
function openAsPlugin(flag, run) {
  const init = (value) => {
    window.__LUMENTIDE_PLUGIN__ = value;
    window.__posted = [];
    Object.defineProperty(window, 'ipc', {
      value: Object.freeze({ postMessage: (text) => window.__posted.push(text) }),
      writable: false,
    });
    localStorage.setItem('lumentide.uiScale', '1.3');
  };
  return withPage(server, { viewport: { width: 1280, height: 720 }, init, initArg: flag }, run);
}

describe('inside the plug-in', () => {
  it('delivers a reply script to the registered handler and sends the interface size as "zoom"', async () => {
    await openAsPlugin(true, async (page) => {
      await page.evaluate(reply({ type: 'error', message: 'That table’s frames don’t fit.' }));
      await page.getByRole('status').filter({ hasText: 'That table’s frames don’t fit.' }).waitFor();
      // Besides the session's own "ready" and ticks, only the interface size.
      const posted = await page.evaluate(() => window.__posted);
      const own = posted.map((t) => JSON.parse(t)).filter((m) => m.type !== 'ready' && m.type !== 'tick');
      assert.deepEqual(own, [{ type: 'zoom', scale: 1.3 }]);
      const zoom = await page.evaluate(() => document.documentElement.style.zoom);
      assert.equal(zoom, '');
    });
  });

  it('with the flag as the text "true" is not in plug-in mode and posts nothing', async () => {
    await openAsPlugin('true', async (page) => {
      const answered = await page.evaluate(reply({ type: 'error', message: 'ignored' }));
      assert.equal(answered, undefined);
      assert.equal(await page.evaluate(() => typeof window.__ltPlugin), 'undefined');
      assert.equal(await page.getByRole('status').count(), 0);
      assert.deepEqual(await page.evaluate(() => window.__posted), []);
      assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '1.3');
    });
  });
});

describe('settings', () => {
  it('applies and stores a chosen colour scheme, and follows the system live for "Match system"', async () => {
    await openAsPlugin(false, async (page) => {
      await page.getByRole('button', { name: 'Settings' }).click();
      await page.getByRole('radio', { name: 'Paper' }).click();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'paper');
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.theme')), 'paper');
      await page.getByRole('radio', { name: 'Match system' }).click();
      await page.emulateMedia({ colorScheme: 'light' });
      await page.waitForFunction(() => document.documentElement.dataset.theme === 'daylight');
      await page.emulateMedia({ colorScheme: 'dark' });
      await page.waitForFunction(() => document.documentElement.dataset.theme === 'midnight');
      await page.getByRole('checkbox', { name: 'Invert vertical drag' }).check();
      const options = await page.evaluate(() => JSON.parse(localStorage.getItem('lumentide.view3d.options')));
      assert.deepEqual(options, { levelColors: false, invertX: false, invertY: true });
      await page.getByRole('button', { name: 'Done' }).click();
      assert.equal(await page.getByRole('dialog').count(), 0);
    });
  });
});
