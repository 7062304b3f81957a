// Main-thread cost of drags in the built page, with every frame of the 64-frame
// start-up table selected: the longest task and the count of tasks over 50 ms
// while a curve handle and a harmonics bar are dragged. Run after `npm run build`:
//   node scripts/frameEditorDragTimes.mjs [--runs N] [--slow N] [--threads] [--trace] [--verbose]
// (the options as in scripts/buildDragTimes.mjs).
import { runGestures } from '../bench/gestureRuns.mjs';
import { sweep } from '../bench/inputLatency.mjs';
import { measureOptions } from '../bench/longTasks.mjs';
import { editorPoint } from '../e2e/frameEditorPage.mjs';

await runGestures(measureOptions(), {}, async (page, measure) => {
  await page.keyboard.press('Control+a');
  await page.getByRole('radio', { name: 'Curve' }).click();
  // The handle at a quarter of the cycle sits on the sine's crest.
  const handle = await editorPoint(page, 0.25, 1);
  const low = await editorPoint(page, 0.3, 0);
  await measure('curve handle over 64 frames', () => sweep(page, handle, low));

  await page.getByRole('radio', { name: 'Harmonics' }).click();
  const bars = await page.getByTestId('harmonics-editor').boundingBox();
  await measure('harmonics drag over 64 frames', () =>
    sweep(page, { x: bars.x + 5, y: bars.y + bars.height * 0.3 }, { x: bars.x + bars.width * 0.5, y: bars.y + bars.height * 0.6 }),
  );
});
