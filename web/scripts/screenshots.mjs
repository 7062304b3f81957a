// Screenshots of the page shell in its layouts, written into web/screenshots/
// (git-ignored): landscape at the plug-in's 1180 × 760, stand-alone and in
// plug-in mode, and portrait. Run after `npm run build`:
//   node scripts/screenshots.mjs
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { openBrowser } from '../e2e/browser.mjs';
import { serveDist } from '../e2e/server.mjs';

const outDir = fileURLToPath(new URL('../screenshots/', import.meta.url));

const shots = [
  { name: 'landscape-standalone', viewport: { width: 1180, height: 760 } },
  { name: 'landscape-plugin', viewport: { width: 1180, height: 760 }, plugin: true },
  { name: 'portrait-standalone', viewport: { width: 600, height: 960 }, hasTouch: true },
  { name: 'portrait-plugin', viewport: { width: 600, height: 960 }, plugin: true },
  { name: 'landscape-daylight', viewport: { width: 1180, height: 760 }, theme: 'daylight' },
  { name: 'landscape-narrow-heads', viewport: { width: 860, height: 620 } },
];

await mkdir(outDir, { recursive: true });
const server = await serveDist();
try {
  for (const shot of shots) {
    const browser = await openBrowser({ viewport: shot.viewport, hasTouch: shot.hasTouch === true });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      await page.addInitScript(({ plugin, theme }) => {
        if (plugin) {
          window.__LUMENTIDE_PLUGIN__ = true;
          Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage() {} }), writable: false });
        }
        if (theme) localStorage.setItem('lumentide.theme', theme);
      }, { plugin: shot.plugin === true, theme: shot.theme ?? null });
      const log = [];
      page.on('console', (m) => log.push(m.text()));
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.querySelector('[data-testid="frame-count"]') !== null);
      await page.waitForFunction(() => true);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const file = `${outDir}${shot.name}.png`;
      await page.screenshot({ path: file });
      console.log(file, log.find((l) => l.startsWith('Startup')) ?? '');
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
