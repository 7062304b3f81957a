// The Sample and Image dialogs in Chromium, used as a person would: files dropped
// on the page, the overview dragged, methods, layouts and sliders changed, the
// result created; pictures read by the image worker (or on the page when the
// browser offers no off-screen canvas). Screenshots go to test-results/sample/.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { listenToOscillators, oscillatorRms } from './buildPage.mjs';
import { withEngine } from './pageEngine.mjs';
import { dropOn } from './dropFiles.mjs';
import { greyRows, leftToRight, rings, svgPicture } from './imageFiles.mjs';
import { readTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { portrait, until, withPage } from './shellPage.mjs';
import { testFolders } from './testFolders.mjs';

const { shots, scratch } = testFolders('sample');
let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const roomy = { width: 1280, height: 900 };

/** A 3-second sawtooth gliding up an octave, written by sox. */
function glideWav() {
  const path = join(scratch, 'glide.wav');
  execFileSync('sox', ['-D', '-n', '-r', '44100', '-b', '16', path, 'synth', '3', 'sawtooth', '220-440', 'vol', '0.5']);
  return readFileSync(path);
}

/** Records each toast the page shows. */
async function watchToasts(page) {
  await page.evaluate(() => {
    window.__toasts = [];
    new MutationObserver(() => {
      const text = document.querySelector('.toast[role="status"]')?.textContent ?? '';
      if (text !== '' && text !== window.__toasts.at(-1)) window.__toasts.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
}

const shape = (page) => page.getByTestId('frame-count').textContent();

/** Drags across the overview from one fraction of its width to another. */
async function dragOverview(page, from, to) {
  const box = await page.getByLabel('Sample overview').boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + from * box.width, y);
  await page.mouse.down();
  await page.mouse.move(box.x + to * box.width, y, { steps: 8 });
  await page.mouse.up();
}

describe('the Sample dialog', () => {
  it('opens on a dropped recording; the range, method, layout and sliders change the result; Create makes the table', async () => {
    const wav = glideWav();
    await withPage(server, { viewport: roomy, init: listenToOscillators }, async (page, { consoleLines }) => {
      await dropOn(page, [{ name: 'Glide.wav', bytes: wav, type: 'audio/wav' }]);
      const dialog = page.getByRole('dialog', { name: 'Sample → wavetable: “Glide”' });
      await dialog.waitFor();
      const meta = dialog.getByTestId('sample-meta');
      assert.equal(await meta.textContent(), '132,300 samples · 44100 Hz · 3.00s · using 0.00–3.00s · 64 snapshots');
      assert.equal(await dialog.getByRole('radio', { name: /^Pitched cycles/ }).isChecked(), true);
      await dialog.getByText('(detected)').waitFor();
      assert.equal(await dialog.getByTestId('result-count').textContent(), '64 frames');
      await until(
        () => consoleLines.some((l) => /^Sample dialog “Glide” \(132300 samples, mode cycles\): silence scan \d+ ms, open \d+ ms$/.test(l)),
        'the opening log line',
      );
      await page.screenshot({ path: `${shots}sample-dialog.png` });

      // A new range dragged on the overview, then its left edge moved.
      await dragOverview(page, 0.25, 0.75);
      await until(async () => /using 0\.75–2\.25s/.test(await meta.textContent()), 'the dragged range');
      await dragOverview(page, 0.25, 0.1);
      await until(async () => /using 0\.30–2\.25s/.test(await meta.textContent()), 'the moved edge');
      await page.getByLabel('Sample overview').dblclick();
      await until(async () => /using 0\.00–3\.00s/.test(await meta.textContent()), 'the whole file');

      // Other methods: spectral reads at a fundamental; one cycle is refused for 3 s of audio.
      await dialog.getByRole('radio', { name: /^Spectral/ }).check();
      await dialog.getByText('Fundamental', { exact: true }).waitFor();
      await dialog.getByLabel('Analysis window').selectOption('2048');
      await dialog.getByRole('radio', { name: /^Single cycle/ }).check();
      await dialog.getByText('The selection is too long to be one cycle — narrow it, or pick another method.').waitFor();
      assert.equal(await dialog.getByRole('button', { name: 'Create table' }).isDisabled(), true);
      await dialog.getByRole('radio', { name: /^Wavetable WAV/ }).check();
      await until(async () => (await dialog.getByTestId('result-count').textContent()) === '64 frames', 'back-to-back frames');

      // Cycles laid out as a grid: time across, brightness down, the darkest step lowered.
      await dialog.getByRole('radio', { name: /^Pitched cycles/ }).check();
      await dialog.getByRole('button', { name: 'Grid' }).click();
      await dialog.getByLabel('Y · rows represents').selectOption('brightness');
      await dialog.getByLabel('Y · rows steps').selectOption('4');
      await until(async () => (await dialog.getByTestId('result-count').textContent()) === '64 × 4', 'the grid');
      assert.equal(await dialog.getByTestId('axes-total').textContent(), '64 × 4 = 256 frames');
      const darkest = dialog.getByRole('slider');
      await darkest.focus();
      for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
      await dialog.getByText('0.80', { exact: true }).waitFor();
      // Listening goes through the page's audio engine.
      await dialog.getByRole('button', { name: 'Preview' }).click();
      await until(async () => (await oscillatorRms(page)) > 0.01, 'the preview to sound', 20000);
      assert.equal(await withEngine(page, (e) => e.previewing), true);
      await page.screenshot({ path: `${shots}sample-dialog-grid.png` });

      await dialog.getByRole('button', { name: 'Create table' }).click();
      await dialog.waitFor({ state: 'detached' });
      await until(async () => (await withEngine(page, (e) => e.previewing)) === false, 'the preview to end with the dialog');
      assert.equal(await shape(page), '64 × 4');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Glide');
      const table = await readTable(page, [0]);
      assert.deepEqual([table.count, table.canUndo, table.frames[0].length], [256, false, 2048]);
    });
  });

  it('inserts a row of cycles after the selected frame, and Escape closes without a change', async () => {
    const wav = glideWav();
    await withPage(server, {}, async (page) => {
      await dropOn(page, [{ name: 'Glide.wav', bytes: wav, type: 'audio/wav' }]);
      const dialog = page.getByRole('dialog', { name: 'Sample → wavetable: “Glide”' });
      await dialog.waitFor();
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await shape(page), '64 frames');

      await dropOn(page, [{ name: 'Glide.wav', bytes: wav, type: 'audio/wav' }]);
      await dialog.waitFor();
      await dialog.getByRole('radio', { name: 'Insert after frame 1' }).check();
      assert.equal(await dialog.getByRole('button', { name: 'Grid' }).isDisabled(), true);
      await dialog.getByLabel('X · columns steps').selectOption('8');
      await until(async () => (await dialog.getByTestId('result-count').textContent()) === '8 frames', 'eight frames');
      await dialog.getByRole('button', { name: 'Create table' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await shape(page), '72 frames');
      const table = await readTable(page);
      assert.deepEqual([table.selected, table.canUndo], [1, true]);
    });
  });

  it('works the same inside the plug-in, with the recording chosen in the plug-in’s dialog', async () => {
    const wav = glideWav();
    await withPage(server, { plugin: true }, async (page) => {
      await page.getByRole('button', { name: /^New/ }).click();
      await page.getByRole('menuitem', { name: /^Sample/ }).click();
      await page.waitForFunction(() => window.__posted.some((t) => JSON.parse(t).type === 'pick'));
      const pick = (await page.evaluate(() => window.__posted.map((t) => JSON.parse(t)))).find((m) => m.type === 'pick');
      await page.evaluate((message) => window.__ltPlugin.receive(message), {
        type: 'picked',
        id: pick.id,
        files: [{ name: 'Glide.wav', data: wav.toString('base64') }],
      });
      const dialog = page.getByRole('dialog', { name: 'Sample → wavetable: “Glide”' });
      await dialog.waitFor();
      await dialog.getByRole('button', { name: 'Create table' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await shape(page), '64 frames');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Glide');
    });
  });
});

describe('the Image dialog', () => {
  it('reads a dropped picture in the image worker; frame 0 is its bottom row', async () => {
    await withPage(server, { viewport: roomy }, async (page, { consoleLines }) => {
      await watchToasts(page);
      await dropOn(page, [{ name: 'Rows.png', bytes: greyRows(), type: 'image/png' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Rows.png”' });
      await dialog.waitFor();
      await dialog.getByText('depth map · 64 lines').waitFor();
      await until(
        () => consoleLines.some((l) => /^Image Rows\.png: decoded 2048×64 via resize in \d+ ms \(\d+ ms since open\)$/.test(l)),
        'the decode log line',
      );
      assert.ok(consoleLines.some((l) => /^Image Rows\.png: rasterized in \d+ ms \(\d+ ms round trip\)$/.test(l)));
      const worker = await page.evaluate(() =>
        performance.getEntriesByType('resource').some((e) => /\/assets\/imageWorker-[\w-]+\.js$/.test(e.name)),
      );
      assert.equal(worker, true);
      // The note counts lines until the worker's frames arrive.
      await until(async () => (await dialog.getByTestId('image-note').textContent()) === '64 frames × 2048 samples', 'the frames note');
      await dialog.getByLabel('Normalize each frame').uncheck();
      await dialog.getByRole('button', { name: 'Import' }).click();
      await dialog.waitFor({ state: 'detached' });
      await until(async () => (await page.evaluate(() => window.__toasts)).includes('Imported 64 frames'), 'the toast');
      assert.equal(await shape(page), '64 frames');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Rows');
      const { frames } = await readTable(page, [0, 63]);
      const level = (2 * 252) / 255 - 1;
      for (const v of frames[0]) assert.ok(Math.abs(v - level) < 1e-3, `frame 0 holds ${v}, not ${level}`);
      for (const v of frames[1]) assert.ok(Math.abs(v + 1) < 1e-3);
    });
  });

  it('reads columns: each frame one column of the picture, constant down a left-to-right ramp', async () => {
    await withPage(server, {}, async (page) => {
      await dropOn(page, [{ name: 'Ramp.png', bytes: leftToRight(), type: 'image/png' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Ramp.png”' });
      await dialog.getByText('depth map · 64 lines').waitFor();
      await dialog.getByText('Columns', { exact: true }).click();
      await dialog.getByLabel('Normalize each frame').uncheck();
      await dialog.getByRole('button', { name: 'Import' }).click();
      await dialog.waitFor({ state: 'detached' });
      const { frames } = await readTable(
        page,
        Array.from({ length: 64 }, (_, i) => i),
      );
      const levels = frames.map((frame) => {
        const mean = frame.reduce((sum, v) => sum + v, 0) / frame.length;
        for (const v of frame) assert.ok(Math.abs(v - mean) < 0.02, `a column frame varies: ${v} against ${mean}`);
        return mean;
      });
      // Lines are taken from the last one up: the right (light) column comes first.
      for (let i = 1; i < 64; i++) assert.ok(levels[i] < levels[i - 1], `frame ${i} is not darker than frame ${i - 1}`);
      assert.ok(levels[0] > 0.9 && levels[63] < -0.9);
    });
  });

  it('lays a picture out as a grid with a contrast sweep; the screenshot shows the dialog', async () => {
    await withPage(server, { viewport: roomy }, async (page) => {
      await watchToasts(page);
      await dropOn(page, [{ name: 'Rings.png', bytes: rings(), type: 'image/png' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Rings.png”' });
      await dialog.waitFor();
      await dialog.getByText('depth map · 64 lines').waitFor();
      await dialog.getByRole('button', { name: 'Grid' }).click();
      await dialog.getByLabel('X · columns steps').selectOption('16');
      await dialog.getByLabel('Y · rows steps').selectOption('8');
      await until(
        async () =>
          (await dialog.getByTestId('result-count').count()) === 1 && (await dialog.getByTestId('result-count').textContent()) === '16 × 8',
        'the grid',
      );
      await dialog.getByText('Sweep depth').waitFor();
      await dialog.getByText('Mirror', { exact: true }).click();
      assert.equal(await dialog.getByRole('radio', { name: 'Mirror' }).isChecked(), true);
      await dialog.getByText('depth map · 16 lines').waitFor();
      const contrast = dialog.getByRole('slider').nth(1);
      await contrast.focus();
      for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowRight');
      await dialog.getByText('1.20', { exact: true }).waitFor();
      await page.screenshot({ path: `${shots}image-dialog.png` });
      await dialog.getByRole('button', { name: 'Import' }).click();
      await until(async () => (await page.evaluate(() => window.__toasts)).includes('Imported 16 × 8'), 'the toast');
      assert.equal(await shape(page), '16 × 8');
    });
  });

  it('without off-screen canvases the picture is read on the page', async () => {
    const init = () => {
      delete window.OffscreenCanvas;
    };
    await withPage(server, { init }, async (page, { consoleLines }) => {
      await watchToasts(page);
      await dropOn(page, [{ name: 'Rings.png', bytes: rings(256), type: 'image/png' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Rings.png”' });
      await dialog.getByText('depth map · 64 lines').waitFor();
      await dialog.getByRole('button', { name: 'Import' }).click();
      await until(async () => (await page.evaluate(() => window.__toasts)).includes('Imported 64 frames'), 'the toast');
      assert.ok(consoleLines.some((l) => /^Image Rings\.png: decoded 2048×2048 via resize/.test(l)));
      const worker = await page.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.includes('imageWorker')));
      assert.equal(worker, false);
    });
  });

  it('when the worker’s script cannot be loaded, the page reads the picture itself', async () => {
    const route = (page) => page.route(/\/assets\/imageWorker-[\w-]+\.js$/, (r) => r.fulfill({ status: 404, body: 'Not found' }));
    await withPage(server, { route }, async (page, { consoleLines }) => {
      await watchToasts(page);
      await dropOn(page, [{ name: 'Rows.png', bytes: greyRows(256, 64), type: 'image/png' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Rows.png”' });
      await dialog.getByText('depth map · 64 lines').waitFor();
      assert.ok(consoleLines.some((l) => l.startsWith('Image worker failed to start')));
      await dialog.getByRole('button', { name: 'Import' }).click();
      await until(async () => (await page.evaluate(() => window.__toasts)).includes('Imported 64 frames'), 'the toast');
    });
  });

  it('a picture the worker cannot decode arrives by the page’s own decoding', async () => {
    await withPage(server, {}, async (page, { consoleLines }) => {
      await dropOn(page, [{ name: 'Fade.svg', bytes: svgPicture(), type: 'image/svg+xml' }]);
      const dialog = page.getByRole('dialog', { name: 'Import image “Fade.svg”' });
      await dialog.getByText('depth map · 64 lines').waitFor();
      assert.ok(consoleLines.some((l) => /^Image Fade\.svg: decoded 256×128 via img in 0 ms/.test(l)));
      // A file that is no picture at all is refused with a clear message.
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await dropOn(page, [{ name: 'Broken.png', bytes: Buffer.from('not a picture'), type: 'image/png' }]);
      await page
        .getByRole('dialog', { name: 'Import image “Broken.png”' })
        .getByText('This image format isn’t supported. Try PNG, JPEG or WebP.')
        .waitFor();
    });
  });
});

describe('in a portrait window', () => {
  it('both dialogs stack the preview under the controls, with nothing cut off', async () => {
    const wav = glideWav();
    /** True when no control of the open dialog is wider than its body. */
    const fits = (page) =>
      page.evaluate(() => {
        const body = document.querySelector('[role="dialog"] .body');
        return body !== null && body.scrollWidth <= body.clientWidth;
      });
    await withPage(server, { viewport: portrait }, async (page) => {
      await dropOn(page, [{ name: 'Glide.wav', bytes: wav, type: 'audio/wav' }]);
      await page.getByRole('dialog', { name: 'Sample → wavetable: “Glide”' }).getByTestId('result-count').waitFor();
      assert.equal(await fits(page), true);
      await page.screenshot({ path: `${shots}sample-dialog-portrait.png` });
      await page.keyboard.press('Escape');
      await dropOn(page, [{ name: 'Rings.png', bytes: rings(), type: 'image/png' }]);
      await page.getByText('depth map · 64 lines').waitFor();
      assert.equal(await fits(page), true);
      await page.screenshot({ path: `${shots}image-dialog-portrait.png` });
    });
  });
});
