// Main-thread cost of the Sample and Image dialogs in the built page: the time to
// open on a one-minute recording, and the longest task and the count of tasks over
// 50 ms while the overview range, a layout slider and an image slider are dragged.
// Run after `npm run build`:
//   node scripts/sampleDragTimes.mjs [--runs N] [--slow N] [--threads] [--trace] [--verbose]
// (the options as in scripts/buildDragTimes.mjs).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runGestures } from '../bench/gestureRuns.mjs';
import { dragAcross, measureOptions } from '../bench/longTasks.mjs';
import { dropOn } from '../e2e/dropFiles.mjs';
import { rings } from '../e2e/imageFiles.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'lumentide-sample-times-'));
const wavPath = join(scratch, 'minute.wav');
// A minute of sawtooth gliding up and down, with a second of silence every ten seconds.
execFileSync('sox', [
  '-D',
  '-n',
  '-r',
  '44100',
  '-b',
  '16',
  wavPath,
  'synth',
  '60',
  'sawtooth',
  '110-660',
  'vol',
  '0.5',
  'tremolo',
  '0.1',
  '100',
]);
const wav = readFileSync(wavPath);

try {
  await runGestures(measureOptions(), { viewport: { width: 1280, height: 900 } }, async (page, measure, { consoleLines }) => {
    const dropped = Date.now();
    await dropOn(page, [{ name: 'Minute.wav', bytes: wav, type: 'audio/wav' }]);
    const dialog = page.getByRole('dialog', { name: 'Sample → wavetable: “Minute”' });
    await dialog.getByTestId('result-count').waitFor();
    console.log(
      `sample dialog on 60 s: shown ${Date.now() - dropped} ms after the drop;`,
      consoleLines.find((l) => l.startsWith('Sample dialog')),
    );

    const overview = await page.getByLabel('Sample overview').boundingBox();
    await measure('overview range drag (cycles, 64 frames)', () => dragAcross(page, overview, 0.1, 0.6));

    await dialog.getByRole('button', { name: 'Grid' }).click();
    await dialog.getByLabel('Y · rows represents').selectOption('brightness');
    await dialog.getByLabel('Y · rows steps').selectOption('8');
    const slider = await dialog.getByRole('slider').boundingBox();
    await measure('darkest step drag (64 × 8 grid)', () => dragAcross(page, slider, 0.1, 0.9));
    await dialog.getByRole('button', { name: 'Preview', exact: true }).click();
    await dialog.getByRole('button', { name: 'Stop', exact: true }).waitFor();
    await measure('darkest step drag (64 × 8 grid), preview playing', () => dragAcross(page, slider, 0.9, 0.1));
    await page.keyboard.press('Escape');

    await dropOn(page, [{ name: 'Rings.png', bytes: rings(1024), type: 'image/png' }]);
    const image = page.getByRole('dialog', { name: 'Import image “Rings.png”' });
    await image.getByText('depth map · 64 lines').waitFor();
    const contrast = await image.getByRole('slider').nth(0).boundingBox();
    await measure('image contrast drag (64 frames)', () => dragAcross(page, contrast, 0.1, 0.9));
    await image.getByRole('button', { name: 'Grid' }).click();
    await image.getByLabel('Y · rows steps').selectOption('8');
    const sweep = await image.getByRole('slider').nth(0).boundingBox();
    await measure('image sweep depth drag (64 × 8 grid)', () => dragAcross(page, sweep, 0.1, 0.9));
  });
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
