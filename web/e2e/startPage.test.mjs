// The start page's inline theme script, checked with the page's modules blocked so
// that only what runs before the first paint can set the attribute.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from './browser.mjs';
import { serveDist } from './server.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

async function themeBeforeModules({ colorScheme = 'dark', init } = {}) {
  const browser = await openBrowser({ colorScheme });
  try {
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    await page.route('**/assets/**', (route) => route.abort());
    if (init) await page.addInitScript(init);
    await page.goto(`${server.origin}/`);
    return await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  } finally {
    await browser.close();
  }
}

describe('theme before the first paint', () => {
  it('is "midnight" when nothing is stored', async () => {
    assert.equal(await themeBeforeModules(), 'midnight');
  });

  it('is "daylight" for "system" under a light colour scheme', async () => {
    const theme = await themeBeforeModules({
      colorScheme: 'light',
      init: () => localStorage.setItem('lumentide.theme', 'system'),
    });
    assert.equal(theme, 'daylight');
  });

  it('takes a stored id as it is, even one no theme has', async () => {
    const init = () => localStorage.setItem('lumentide.theme', 'neon');
    assert.equal(await themeBeforeModules({ init }), 'neon');
  });

  it('sets no attribute when storage throws', async () => {
    const theme = await themeBeforeModules({
      init: () =>
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new Error('storage denied');
          },
        }),
    });
    assert.equal(theme, null);
  });
});

describe('start page head', () => {
  it('has the icon, viewport, theme colour, title and the boot module with its preloads', async () => {
    const browser = await openBrowser();
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      await page.goto(`${server.origin}/`);
      const head = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        charset: document.characterSet,
        icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
        iconType: document.querySelector('link[rel="icon"]')?.getAttribute('type'),
        viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
        themeColor: document.querySelector('meta[name="theme-color"]')?.getAttribute('content'),
        title: document.title,
        boot: [...document.querySelectorAll('script[type="module"]')].map((s) => [s.getAttribute('src'), s.crossOrigin]),
        preloads: [...document.querySelectorAll('link[rel="modulepreload"]')].map((l) => l.getAttribute('href')),
        styles: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute('href')),
      }));
      assert.equal(head.lang, 'en');
      assert.equal(head.charset, 'UTF-8');
      assert.equal(head.icon, '/favicon.svg');
      assert.equal(head.iconType, 'image/svg+xml');
      assert.equal(head.viewport, 'width=device-width, initial-scale=1.0, viewport-fit=cover');
      assert.equal(head.themeColor, '#0e1013');
      assert.equal(head.title, 'Lumentide');
      assert.equal(head.boot.length, 1);
      assert.match(head.boot[0][0], /^\/assets\/boot-[A-Za-z0-9_-]+\.js$/);
      assert.notEqual(head.boot[0][1], null);
      for (const stem of ['svelte', 'util', 'audio', 'table']) {
        assert.ok(
          head.preloads.some((href) => href.startsWith(`/assets/${stem}-`)),
          `preload of ${stem}`,
        );
      }
      assert.ok(head.styles.some((href) => /^\/assets\/[A-Za-z0-9._-]+\.css$/.test(href)));
    } finally {
      await browser.close();
    }
  });
});

describe('start page frame', () => {
  // The top bar's place and colours before any module ran, and after the shell replaced it.
  async function topBar(page, selector) {
    return page.evaluate((s) => {
      const bar = document.querySelector(s);
      if (bar === null) return null;
      const box = bar.getBoundingClientRect();
      const brand = bar.querySelector('svg')?.getBoundingClientRect();
      return {
        top: box.top,
        height: box.height,
        width: box.width,
        background: getComputedStyle(bar).backgroundColor,
        brand: brand ? [brand.left, brand.top, brand.width, brand.height] : null,
      };
    }, selector);
  }

  it('paints the themed top bar before the modules run, where the shell then puts its own', async () => {
    const browser = await openBrowser({ viewport: { width: 1180, height: 760 } });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      await page.addInitScript(() => localStorage.setItem('lumentide.theme', 'daylight'));
      await page.route('**/assets/*.js', (route) => route.abort());
      await page.goto(`${server.origin}/`);
      const frame = await topBar(page, '.boot-top');
      await page.unroute('**/assets/*.js');
      await page.goto(`${server.origin}/`);
      await page.locator('.shell header.top').waitFor();
      const shell = await topBar(page, '.shell header.top');
      assert.notEqual(frame, null);
      assert.deepEqual(frame, shell);
      assert.equal(frame.height, 48);
      assert.notEqual(frame.background, 'rgba(0, 0, 0, 0)');
      assert.equal(await page.locator('.boot-frame').count(), 0);
    } finally {
      await browser.close();
    }
  });
});
