// Move-to-paint latency of drawing and selecting in the built page, from Chromium
// traces (bench/inputLatency.mjs): a pencil stroke across the focused frame of a
// row of 64 and of 1024 frames of 4096 samples (the 3-D view and the strip above
// it), and clicks on cells of a 32 × 32 grid of 4096-sample frames (the grid view);
// beside them the same on a row of 2 and a 4 × 4 grid of 256-sample frames, which
// shows what the browser's own pipeline takes.
// The mouse reports every 8 ms, as a desktop mouse does. Run after `npm run build`:
//   node scripts/drawLatency.mjs [--runs N] [--slow N] [--only pencil|grid]
import { measureLatency, pacedMoves, printLatencies } from '../bench/inputLatency.mjs';
import { measureOptions, slowDown } from '../bench/longTasks.mjs';
import { editorPoint } from '../e2e/frameEditorPage.mjs';
import { serveDist } from '../e2e/server.mjs';
import { loadTable, withPage } from '../e2e/shellPage.mjs';

const options = measureOptions();
const onlyAt = process.argv.indexOf('--only');
const only = onlyAt > 0 ? process.argv[onlyAt + 1] : null;
const viewport = { width: 1400, height: 900 };
const settle = (page, ms = 600) => page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), ms);

/** A pencil stroke: 150 moves swaying across the first three quarters of the cycle. */
async function pencilStroke(page) {
  const points = [];
  for (let i = 0; i <= 150; i++) {
    const t = i / 150;
    points.push(await editorPoint(page, 0.05 + 0.7 * t, 0.8 * Math.sin(t * 9)));
  }
  await page.mouse.move(points[0].x, points[0].y);
  await page.mouse.down();
  await pacedMoves(page, points.slice(1));
  await page.mouse.up();
}

/** Clicks 24 cells of the grid view, one every 150 ms. */
async function clickCells(page, cols, rows) {
  const box = await page.getByTestId('grid-view').boundingBox();
  for (let k = 0; k < 24; k++) {
    const c = (k * 7) % cols;
    const r = (k * 11) % rows;
    // Cells start past the 18 × 15 px strips; aim at the cell's middle.
    const x = box.x + 18 + ((c + 0.5) * (box.width - 18)) / cols;
    const y = box.y + 15 + ((r + 0.5) * (box.height - 15)) / rows;
    await page.mouse.click(x, y);
    await settle(page, 150);
  }
}

const cases = new Map();
const add = (name, result) => cases.set(name, [...(cases.get(name) ?? []), result]);

const server = await serveDist();
try {
  for (let run = 0; run < options.runs; run++) {
    // The smallest tables first: what the browser's own pipeline takes.
    for (const [count, size] of only === 'grid'
      ? []
      : [
          [2, 256],
          [64, 4096],
          [1024, 4096],
        ]) {
      await withPage(server, { viewport }, async (page) => {
        await slowDown(page, options.slow);
        await loadTable(page, { name: 'Long', count, size });
        await settle(page);
        add(`pencil, ${count} × ${size}`, await measureLatency(page, ['MOUSE_DRAGGED'], () => pencilStroke(page)));
      });
    }
    for (const [side, size] of only === 'pencil'
      ? []
      : [
          [4, 256],
          [32, 4096],
        ]) {
      await withPage(server, { viewport }, async (page) => {
        await slowDown(page, options.slow);
        await loadTable(page, { name: 'Grid', count: side * side, size, rows: side });
        await page.getByTestId('grid-view').waitFor();
        await settle(page);
        add(
          `grid cell selected, ${side} × ${side} × ${size}`,
          await measureLatency(page, ['MOUSE_RELEASED'], () => clickCells(page, side, side)),
        );
      });
    }
  }
} finally {
  await server.close();
}
printLatencies(cases);
