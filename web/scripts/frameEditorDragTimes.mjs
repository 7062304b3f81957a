// Main-thread cost of drags in the built page, with every frame of the 64-frame
// start-up table selected: the longest task and the count of tasks over 50 ms
// while a curve handle and a harmonics bar are dragged. Run after `npm run build`:
//   node scripts/frameEditorDragTimes.mjs
import { serveDist } from '../e2e/server.mjs';
import { withPage } from '../e2e/shellPage.mjs';
import { editorPoint } from '../e2e/frameEditorPage.mjs';

async function measure(page, run) {
  await page.evaluate(() => {
    window.__tasks = [];
    window.__observer?.disconnect();
    window.__observer = new PerformanceObserver((list) => window.__tasks.push(...list.getEntries().map((e) => e.duration)));
    window.__observer.observe({ type: 'longtask' });
  });
  await run();
  await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
  return page.evaluate(() => ({ longTasks: window.__tasks.length, longest: Math.max(0, ...window.__tasks) }));
}

async function sweep(page, from, to, moves = 60) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= moves; i++) {
    const t = i / moves;
    await page.mouse.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + 30 * Math.sin(t * 12));
  }
  await page.mouse.up();
}

const server = await serveDist();
try {
  await withPage(server, {}, async (page) => {
    await page.keyboard.press('Control+a');
    await page.getByRole('radio', { name: 'Curve' }).click();
    // The handle at a quarter of the cycle sits on the sine's crest.
    const handle = await editorPoint(page, 0.25, 1);
    const low = await editorPoint(page, 0.3, 0);
    const curve = await measure(page, () => sweep(page, handle, low));
    console.log('curve handle over 64 frames:', curve);

    await page.getByRole('radio', { name: 'Harmonics' }).click();
    const bars = await page.getByTestId('harmonics-editor').boundingBox();
    const harmonics = await measure(page, () =>
      sweep(page, { x: bars.x + 5, y: bars.y + bars.height * 0.3 }, { x: bars.x + bars.width * 0.5, y: bars.y + bars.height * 0.6 }),
    );
    console.log('harmonics drag over 64 frames:', harmonics);
  });
} finally {
  await server.close();
}
