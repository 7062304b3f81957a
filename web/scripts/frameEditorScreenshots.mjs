// Screenshots of the frame editor with each tool, its bars and the harmonics editor,
// written into web/screenshots/ (git-ignored). Run after `npm run build`:
//   node scripts/frameEditorScreenshots.mjs
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { serveDist } from '../e2e/server.mjs';
import { withPage } from '../e2e/shellPage.mjs';
import { drag, editorPoint } from '../e2e/frameEditorPage.mjs';

const outDir = fileURLToPath(new URL('../screenshots/', import.meta.url));
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/** Focuses frame `n` (1-based) with the arrow keys. */
async function focusFrame(page, n) {
  for (let i = 1; i < n; i++) await page.keyboard.press('ArrowRight');
}

const shots = [
  {
    name: 'pencil',
    async run(page) {
      await focusFrame(page, 17); // the triangle
      await page.getByRole('radio', { name: 'Pencil' }).click();
      await drag(page, [await editorPoint(page, 0.55, 0.2), await editorPoint(page, 0.62, 0.7), await editorPoint(page, 0.7, -0.3)], 10);
    },
  },
  {
    name: 'line',
    async run(page) {
      await focusFrame(page, 33); // the saw
      await page.getByRole('radio', { name: 'Line' }).click();
      await drag(page, [await editorPoint(page, 0.1, 0.6), await editorPoint(page, 0.4, -0.6)]);
    },
  },
  {
    name: 'curve-bend',
    async run(page) {
      await page.getByRole('radio', { name: 'Curve' }).click();
      await drag(page, [await editorPoint(page, 0.375, Math.sin(0.75 * Math.PI)), await editorPoint(page, 0.4, 0.2)]);
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'curve-envelope-limits',
    async run(page) {
      await focusFrame(page, 49); // the square
      await page.getByRole('radio', { name: 'Curve' }).click();
      await page.getByRole('button', { name: 'Envelope' }).click();
      await page.getByRole('button', { name: 'Window' }).click();
      await page.getByRole('button', { name: 'Limits' }).click();
      await page.getByRole('button', { name: 'Taper' }).click();
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'region-zoom',
    async run(page) {
      await focusFrame(page, 64); // the pulse
      await page.getByRole('button', { name: 'Region' }).click();
      await drag(page, [await editorPoint(page, 0.3, 0), await editorPoint(page, 0.6, 0)]);
      const p = await editorPoint(page, 0.45, 0);
      await page.mouse.move(p.x, p.y);
      await page.mouse.wheel(0, -300);
      await page.getByRole('radio', { name: 'Pencil' }).click();
      await drag(page, [await editorPoint(page, 0.3, 0.5), await editorPoint(page, 0.5, -0.5)]);
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'harmonics-levels',
    async run(page) {
      await focusFrame(page, 33);
      await page.getByRole('radio', { name: 'Harmonics' }).click();
      const box = await page.getByTestId('harmonics-editor').boundingBox();
      const slot = box.width / 64;
      await drag(page, [
        { x: box.x + 1.5 * slot, y: box.y + box.height * 0.6 },
        { x: box.x + 12.5 * slot, y: box.y + box.height * 0.2 },
        { x: box.x + 20.5 * slot, y: box.y + box.height * 0.8 },
      ]);
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'harmonics-phases',
    async run(page) {
      await focusFrame(page, 49);
      await page.getByRole('radio', { name: 'Harmonics' }).click();
      await page.getByRole('button', { name: 'Phases', exact: true }).click();
      await page.getByRole('button', { name: 'Randomize' }).click();
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'frame-menu',
    async run(page) {
      await page.keyboard.press('Control+a');
      const p = await editorPoint(page, 0.6, 0.2);
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await page.getByRole('menu').waitFor();
    },
  },
  {
    name: 'curve-daylight',
    theme: 'daylight',
    async run(page) {
      await focusFrame(page, 17);
      await page.getByRole('radio', { name: 'Curve' }).click();
      await page.getByRole('button', { name: 'S-curve' }).click();
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'harmonics-plugin-narrow',
    plugin: true,
    viewport: { width: 860, height: 620 },
    async run(page) {
      await page.getByRole('radio', { name: 'Harmonics' }).click();
    },
  },
];

await mkdir(outDir, { recursive: true });
const server = await serveDist();
try {
  for (const shot of shots) {
    await withPage(
      server,
      {
        plugin: shot.plugin === true,
        viewport: shot.viewport,
        init: (theme) => theme && localStorage.setItem('lumentide.theme', theme),
        initArg: shot.theme ?? null,
      },
      async (page) => {
        await shot.run(page);
        await settle(page);
        const file = `${outDir}frame-editor-${shot.name}.png`;
        await page.screenshot({ path: file });
        console.log(file);
      },
    );
  }
} finally {
  await server.close();
}
