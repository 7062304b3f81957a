// Main-thread cost of turning the 3-D view in the built page: the longest task and
// the count of tasks over 50 ms while a scripted drag turns the start-up row, an
// 8 × 8 grid and an 8 × 8 × 8 cube of 2048-sample frames (the table panel's view).
// Run after `npm run build`:
//   node scripts/viewDragTimes.mjs [--runs N] [--slow N] [--threads] [--trace] [--verbose] [--save DIR]
// (the options as in scripts/buildDragTimes.mjs).
import { runGestures } from '../bench/gestureRuns.mjs';
import { measureOptions, turn3dView } from '../bench/longTasks.mjs';
import { loadTable } from '../e2e/shellPage.mjs';

const settle = (page) => page.evaluate(() => new Promise((r) => setTimeout(r, 400)));

const pageOptions = { viewport: { width: 1200, height: 900 }, init: () => localStorage.removeItem('lumentide.view3d') };
await runGestures(measureOptions(), pageOptions, async (page, measure) => {
  await settle(page);
  await measure('start-up row turned', () => turn3dView(page));

  await loadTable(page, { name: 'Grid', count: 64, size: 2048, rows: 8 });
  await page.getByRole('radio', { name: '3D', exact: true }).click();
  await settle(page);
  await measure('8 × 8 grid turned in 3-D', () => turn3dView(page));

  await loadTable(page, { name: 'Cube', count: 512, size: 2048, rows: 8, layers: 8 });
  await page.getByRole('radio', { name: 'Cube', exact: true }).click();
  await settle(page);
  await measure('8 × 8 × 8 cube turned', () => turn3dView(page));
});
