// Screenshots of the page shell in its layouts, written into web/screenshots/
// (git-ignored): landscape at the plug-in's 1180 × 760, stand-alone and in
// plug-in mode, portrait, a volume, the harmonics tool and the menus.
// Run after `npm run build`:
//   node scripts/screenshots.mjs
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { serveDist } from '../e2e/server.mjs';
import { landscape, loadTable, portrait, withPage } from '../e2e/shellPage.mjs';

const outDir = fileURLToPath(new URL('../screenshots/', import.meta.url));

const shots = [
  { name: 'landscape-standalone' },
  { name: 'landscape-plugin', plugin: true },
  { name: 'portrait-standalone', viewport: portrait, hasTouch: true },
  { name: 'portrait-plugin', viewport: portrait, plugin: true },
  { name: 'landscape-daylight', theme: 'daylight' },
  { name: 'narrow-heads', viewport: { width: 860, height: 620 } },
  {
    name: 'volume-harmonics',
    async act(page) {
      await loadTable(page, { name: 'Tone cube', count: 8 * 8 * 4, rows: 8, layers: 4 });
      await page.keyboard.press(']');
      await page.getByRole('radio', { name: 'Harmonics' }).click();
    },
  },
  {
    name: 'grid-curve-menu',
    async act(page) {
      await loadTable(page, { name: 'Tone grid', count: 64, rows: 8 });
      await page.getByRole('radio', { name: 'Curve' }).click();
      const box = await page.getByTestId('frame-editor').boundingBox();
      await page.mouse.click(box.x + box.width - 30, box.y + box.height - 20, { button: 'right' });
      await page.getByRole('menu').waitFor();
    },
  },
  {
    name: 'new-menu',
    async act(page) {
      await page.getByRole('button', { name: 'New' }).click();
      await page.getByRole('menu', { name: 'New' }).waitFor();
    },
  },
  {
    name: 'collapsed-panels',
    async act(page) {
      await page.getByRole('button', { name: 'Hide the library' }).click();
      await page.getByRole('button', { name: 'Hide inspector' }).click();
      await page.getByRole('button', { name: 'Minimize the table' }).click();
      await page.getByRole('button', { name: 'Show the library' }).waitFor();
      await page.getByRole('button', { name: 'Show the edit' }).waitFor();
      await page.waitForFunction(() => !document.querySelector('.shell.sliding'));
    },
  },
];

await mkdir(outDir, { recursive: true });
const server = await serveDist();
try {
  for (const shot of shots) {
    const init = (theme) => theme && localStorage.setItem('lumentide.theme', theme);
    const options = {
      plugin: shot.plugin,
      viewport: shot.viewport ?? landscape,
      hasTouch: shot.hasTouch,
      init,
      initArg: shot.theme ?? null,
    };
    await withPage(server, options, async (page) => {
      await shot.act?.(page);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const file = `${outDir}${shot.name}.png`;
      await page.screenshot({ path: file });
      console.log(file);
    });
  }
} finally {
  await server.close();
}
