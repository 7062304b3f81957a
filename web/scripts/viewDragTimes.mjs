// Main-thread cost of turning the 3-D view in the built page: the longest task and
// the count of tasks over 50 ms while a scripted drag turns the start-up row, an
// 8 × 8 grid and an 8 × 8 × 8 cube of 2048-sample frames (the table panel's view).
// Run after `npm run build`:
//   node scripts/viewDragTimes.mjs [--runs N] [--slow N] [--threads] [--trace] [--verbose] [--save DIR]
// (the options as in scripts/buildDragTimes.mjs).
import { measureLongTasks, measureOptions, measureReference, referenceCase, RunFigures, slowDown, turn3dView } from '../bench/longTasks.mjs';
import { serveDist } from '../e2e/server.mjs';
import { loadTable, withPage } from '../e2e/shellPage.mjs';

const options = measureOptions();
const figures = new RunFigures();

const settle = (page) => page.evaluate(() => new Promise((r) => setTimeout(r, 400)));

const server = await serveDist();
try {
  for (let run = 0; run < options.runs; run++) {
    await withPage(server, { viewport: { width: 1200, height: 900 }, init: () => localStorage.removeItem('lumentide.view3d') }, async (page) => {
      await slowDown(page, options.slow);
      figures.add(referenceCase, await measureReference(page, options));
      await settle(page);
      figures.add('start-up row turned', await measureLongTasks(page, 'start-up row turned', () => turn3dView(page), options));

      await loadTable(page, { name: 'Grid', count: 64, size: 2048, rows: 8 });
      await page.getByRole('radio', { name: '3D', exact: true }).click();
      await settle(page);
      figures.add('8 × 8 grid turned in 3-D', await measureLongTasks(page, '8 × 8 grid turned in 3-D', () => turn3dView(page), options));

      await loadTable(page, { name: 'Cube', count: 512, size: 2048, rows: 8, layers: 8 });
      await page.getByRole('radio', { name: 'Cube', exact: true }).click();
      await settle(page);
      figures.add('8 × 8 × 8 cube turned', await measureLongTasks(page, '8 × 8 × 8 cube turned', () => turn3dView(page), options));
    });
  }
} finally {
  await server.close();
}
figures.print(options.runs, options.slow);
