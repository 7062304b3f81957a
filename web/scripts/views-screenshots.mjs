// Screenshots of the table views of the start-up table, written into
// web/screenshots/ (git-ignored): the grid view (the table re-wrapped as 8 × 8), the
// 3-D view of the row, the grid in 3-D, and the cube (re-wrapped as 4 × 4 × 4), each
// of the whole page at 1180 × 760 and of the table panel at device pixel ratio 2.
// The page comes from Vite's dev server, so no build is needed:
//   node scripts/views-screenshots.mjs
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { openBrowser } from '../e2e/browser.mjs';
import { serveDev, withTable } from '../e2e/devPage.mjs';

const outDir = fileURLToPath(new URL('../screenshots/', import.meta.url));

const shots = [
  { name: 'views-grid', shape: [8, 8, 1], mode: 'Grid' },
  { name: 'views-row', shape: null, mode: null },
  { name: 'views-grid-3d', shape: [8, 8, 1], mode: '3D' },
  { name: 'views-cube', shape: [4, 4, 4], mode: 'Cube' },
  { name: 'views-row-levels', shape: null, mode: null, levels: true },
  { name: 'views-row-top', shape: null, mode: null, top: true },
  { name: 'views-grid-3d-daylight', shape: [8, 8, 1], mode: '3D', theme: 'daylight' },
  { name: 'views-span-popover', shape: null, mode: null, popover: true },
];

await mkdir(outDir, { recursive: true });
const server = await serveDev();
try {
  for (const dpr of [1, 2]) {
    const browser = await openBrowser({ viewport: { width: 1180, height: 760 }, deviceScaleFactor: dpr });
    try {
      for (const shot of shots) {
        const page = await browser.context.newPage();
        await page.addInitScript((theme) => {
          localStorage.removeItem('lumentide.view3d');
          localStorage.removeItem('lumentide.view3d.options');
          if (theme) localStorage.setItem('lumentide.theme', theme);
        }, shot.theme ?? null);
        await page.goto(`${server.origin}/`);
        await page.getByTestId('frame-count').waitFor({ timeout: 60000 });
        if (shot.shape !== null) await withTable(page, (t, [c, r, l]) => t.resize(c, r, true, l), shot.shape);
        if (shot.mode !== null) await page.getByRole('radio', { name: shot.mode, exact: true }).click();
        if (shot.levels) await page.getByRole('button', { name: 'Color lines by level' }).click();
        if (shot.top)
          await page
            .getByRole('button', { name: /^Top — looking down/ })
            .first()
            .click();
        if (shot.popover) {
          // fill the first span, then open its transition
          await page.locator('[data-span-chip="0-16"]').click();
          await page.getByRole('button', { name: 'Undo' }).waitFor();
          await page.locator('[data-span-chip="0-16"]').click();
          await page.getByRole('dialog', { name: 'Transition from frame 1 to 17' }).getByRole('button', { name: 'S-curve' }).click();
        }
        // Let angle turns finish and the views paint.
        await page.waitForTimeout(600);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        if (dpr === 1) await page.screenshot({ path: `${outDir}${shot.name}.png` });
        else if (!shot.popover)
          await page.getByRole('region', { name: 'Table panel' }).screenshot({ path: `${outDir}${shot.name}-panel@2x.png` });
        await page.close();
      }
    } finally {
      await browser.close();
    }
  }
  console.log(`screenshots in ${outDir}`);
} finally {
  await server.close();
}
