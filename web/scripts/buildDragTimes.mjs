// Main-thread cost of the build tools' drags in the built page: the longest task
// and the count of tasks over 50 ms while an axis range of the Build dialog is
// dragged (64-frame presets at 2048 samples, recomputed as it moves), silent and
// with the preview playing, and while the Inspector's effect slider is dragged over
// all 64 frames of the start-up table. Run after `npm run build`:
//   node scripts/buildDragTimes.mjs [--runs N] [--slow N] [--threads] [--trace] [--verbose]
// --threads adds the page's own thread time per task (what the machine's load does not
// stretch); --trace lists each long task with what ran in it (see bench/longTasks.mjs; build
// with `npx vite build --minify false` to read the functions' names).
import { runGestures } from '../bench/gestureRuns.mjs';
import { dragAcross, measureOptions } from '../bench/longTasks.mjs';
import { openBuildDialog, openInspector } from '../e2e/buildPage.mjs';
import { until } from '../e2e/shellPage.mjs';

const presets = ['Filter sweep', 'Wavefold', 'Fold × drive', 'Waveform grid', 'Tone cube'];

/** Drags a range input from end to end. */
const sweep = (page, box) => dragAcross(page, { ...box, x: box.x + 4, width: box.width - 8 }, 0, 1);

await runGestures(measureOptions(), {}, async (page, measure) => {
  const dialog = await openBuildDialog(page);
  for (const preview of [false, true]) {
    if (preview) {
      await dialog.getByRole('button', { name: 'Preview', exact: true }).click();
      await dialog.getByRole('button', { name: 'Stop', exact: true }).waitFor();
    }
    for (const preset of presets) {
      await dialog.getByRole('button', { name: preset }).click();
      await until(async () => Number(await dialog.getByTestId('build-preview').getAttribute('data-frames')) > 0, 'the result');
      const slider = await dialog.locator('[data-axis="x"] input[type="range"]').boundingBox();
      await measure(`${preset}: X range dragged${preview ? ', preview playing' : ''}`, () => sweep(page, slider));
    }
  }
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  const inspector = await openInspector(page);
  await inspector.getByRole('button', { name: 'Select all' }).click();
  const slider = await inspector.getByLabel('Effect amount').boundingBox();
  await measure('Inspector effect slider over 64 frames', () => sweep(page, slider));
});
