// Main-thread cost of the build tools' drags in the built page: the longest task
// and the count of tasks over 50 ms while an axis range of the Build dialog is
// dragged (64-frame presets at 2048 samples, recomputed on every move), and while
// the Inspector's effect slider is dragged over all 64 frames of the start-up
// table. Run after `npm run build`:
//   node scripts/buildDragTimes.mjs
import { openBuildDialog, openInspector } from '../e2e/buildPage.mjs';
import { serveDist } from '../e2e/server.mjs';
import { withPage } from '../e2e/shellPage.mjs';

async function measure(page, run) {
  await page.evaluate(() => {
    window.__tasks = [];
    window.__observer?.disconnect();
    window.__observer = new PerformanceObserver((list) => window.__tasks.push(...list.getEntries().map((e) => e.duration)));
    window.__observer.observe({ type: 'longtask' });
  });
  await run();
  await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
  return page.evaluate(() => ({ longTasks: window.__tasks.length, longest: Math.round(Math.max(0, ...window.__tasks)) }));
}

async function sweepSlider(page, slider, moves = 60) {
  const box = await slider.boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + 4, y);
  await page.mouse.down();
  for (let i = 1; i <= moves; i++) await page.mouse.move(box.x + 4 + ((box.width - 8) * i) / moves, y);
  await page.mouse.up();
}

const server = await serveDist();
try {
  await withPage(server, {}, async (page) => {
    const dialog = await openBuildDialog(page);
    for (const preset of ['Filter sweep', 'Wavefold', 'Fold × drive', 'Waveform grid', 'Tone cube']) {
      await dialog.getByRole('button', { name: preset }).click();
      const slider = dialog.locator('[data-axis="x"] input[type="range"]');
      console.log(`${preset}: X range dragged:`, await measure(page, () => sweepSlider(page, slider)));
    }
    await dialog.getByRole('button', { name: 'Cancel' }).click();

    const inspector = await openInspector(page);
    await inspector.getByRole('button', { name: 'Select all' }).click();
    console.log('effect slider over 64 frames:', await measure(page, () => sweepSlider(page, inspector.getByLabel('Effect amount'))));
  });
} finally {
  await server.close();
}
