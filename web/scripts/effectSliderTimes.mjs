// The Inspector's filter and phase slider over a whole table of 1024 frames of 4096
// samples, in the built page, from Chromium traces: the longest main-thread task while
// the slider is dragged and after it is let go (until the undo step is made), how
// often the live preview refreshes while dragging, and how long the release takes to
// land. Run after `npm run build`:
//   node scripts/effectSliderTimes.mjs [--runs N] [--slow N] [--frames N] [--verbose]
// (--verbose lists the tasks over 30 ms and what ran in them)
import { pacedMoves } from '../bench/inputLatency.mjs';
import { longTasks, measureOptions, printLongTasks, slowDown, threadTimes, traceEvents } from '../bench/longTasks.mjs';
import { openInspector } from '../e2e/buildPage.mjs';
import { withTable } from '../e2e/pageTable.mjs';
import { serveDist } from '../e2e/server.mjs';
import { loadTable, withPage } from '../e2e/shellPage.mjs';

const options = measureOptions();
const framesAt = process.argv.indexOf('--frames');
const count = framesAt > 0 ? Number(process.argv[framesAt + 1]) : 1024;
const viewport = { width: 1400, height: 900 };
const f1 = (v) => (Number.isFinite(v) ? v.toFixed(0) : '-');

/** In the page: every change of the table's frames while the slider is held, timed. */
function watchFrames(page) {
  return withTable(page, (t) => {
    window.__table = t;
    window.__changes = [];
    let last = t.frames;
    const look = () => {
      if (t.frames !== last) {
        last = t.frames;
        window.__changes.push(performance.now());
      }
      if (window.__changes !== null) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

const results = [];
const server = await serveDist();
try {
  for (let run = 0; run < options.runs; run++) {
    await withPage(server, { viewport }, async (page) => {
      await slowDown(page, options.slow);
      await loadTable(page, { name: 'Long', count, size: 4096 });
      const inspector = await openInspector(page);
      await inspector.getByRole('button', { name: 'Select all' }).click();
      await page.evaluate(() => new Promise((r) => setTimeout(r, 600)));
      const box = await inspector.getByLabel('Effect amount').boundingBox();
      const y = box.y + box.height / 2;
      const at = (f) => ({ x: box.x + 4 + f * (box.width - 8), y });
      await watchFrames(page);
      // Three seconds of dragging from the middle towards the right, a move every 16 ms.
      const points = Array.from({ length: 180 }, (_, i) => at(0.5 + (0.35 * (i + 1)) / 180));
      let released = 0;
      let releaseAt = Infinity;
      const events = await traceEvents(
        page,
        async () => {
          await page.mouse.move(at(0.5).x, y);
          await page.mouse.down();
          await pacedMoves(page, points, 16);
          // Let go right after the last move, as a hand does.
          const t0 = await page.evaluate(() => {
            performance.mark('lumentide-release');
            return performance.now();
          });
          releaseAt = t0;
          await page.mouse.up();
          await page.waitForFunction(
            () => window.__table.canUndo && document.querySelector('[data-testid="effect-text"]')?.textContent === 'drag to apply',
            null,
            { timeout: 60000, polling: 'raf' },
          );
          released = (await page.evaluate(() => performance.now())) - t0;
          await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
        },
        false,
      );
      if (options.verbose) printLongTasks(`run ${run + 1}: tasks over 30 ms`, { tasks: longTasks(events, 30) }, true);
      const mark = events.find((e) => e.name === 'lumentide-release')?.ts ?? Infinity;
      if (process.env.DEBUG) console.log(events.filter((e) => /lumentide/.test(e.name)).map((e) => JSON.stringify(e)));
      const changes = await page.evaluate(() => window.__changes.slice());
      await page.evaluate(() => (window.__changes = null));
      // Previews shown while the slider is held (the page's clock).
      const shown = changes.filter((t) => t < releaseAt);
      if (process.env.DEBUG) console.log(releaseAt, changes.map((t) => t.toFixed(0)).join(' '));
      const gaps = shown
        .slice(1)
        .map((t, i) => t - shown[i])
        .sort((a, b) => a - b);
      results.push({
        drag: threadTimes(events.filter((e) => e.ph === 'M' || e.ts < mark)).most,
        release: threadTimes(events.filter((e) => e.ph === 'M' || e.ts >= mark)).most,
        previews: shown.length,
        gapMedian: gaps[Math.floor(gaps.length / 2)],
        gapMax: gaps.at(-1),
        released,
      });
    });
  }
} finally {
  await server.close();
}
console.log(`effect slider over ${count} × 4096, all frames selected (per run):`);
console.log(`  longest task while dragging (thread ms): ${results.map((r) => r.drag).join(', ')}`);
console.log(`  longest task after letting go (thread ms): ${results.map((r) => r.release).join(', ')}`);
console.log(`  previews while dragging (3 s of moves): ${results.map((r) => r.previews).join(', ')}`);
console.log(`  preview refresh interval, median / longest ms: ${results.map((r) => `${f1(r.gapMedian)} / ${f1(r.gapMax)}`).join(', ')}`);
console.log(`  let go to undo step made (ms): ${results.map((r) => f1(r.released)).join(', ')}`);
