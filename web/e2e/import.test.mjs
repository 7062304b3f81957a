// Importing files in Chromium: drops with a real DataTransfer, the file chooser,
// the open shortcut, the browser's own decoder, and the plug-in's file dialog.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dataTransfer, dropOn } from './dropFiles.mjs';
import { constant, surgeFile, wavFile } from './importFiles.mjs';
import { recordToasts } from './libraryPage.mjs';
import { withTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { withPage } from './shellPage.mjs';
import { testFolders } from './testFolders.mjs';

const { shots, scratch } = testFolders('import');
let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const cloudHint = 'If it’s stored in iCloud or another cloud drive, download it first (in Finder: right-click → Download Now).';

/** Opens the page (stand-alone, or as the plug-in with a recording `window.ipc`) and records every toast. */
const openPage = (run, { plugin = false } = {}) =>
  withPage(server, { plugin, viewport: { width: 1280, height: 800 }, init: recordToasts }, run);

/** The first sample of each of the page's frames. */
const tableFirstSamples = (page) => withTable(page, (t) => t.frames.map((f) => f[0]));

const toastsSoFar = (page) => page.evaluate(() => window.__toasts.slice());

async function waitForToasts(page, expected) {
  await page.waitForFunction((n) => window.__toasts.length >= n, expected.length, { timeout: 30000 });
  assert.deepEqual(await toastsSoFar(page), expected);
}

const shape = (page) => page.getByTestId('frame-count').textContent();

function soxFile(name, args) {
  const path = join(scratch, name);
  execFileSync('sox', ['-D', ...args.slice(0, -1), path, ...args.at(-1)]);
  return readFileSync(path);
}

describe('dropping files on the page', () => {
  it('adds several files in name order after the selected frame, as one undo step, and reports each drop', async () => {
    await openPage(async (page) => {
      assert.equal(await shape(page), '64 frames');
      const files = [
        { name: 'b10.wav', bytes: wavFile(constant(1, 2048, -0.25), { frameSize: 2048 }), type: 'audio/wav' },
        { name: 'b2.wav', bytes: wavFile(constant(1, 2048, 0.5), { frameSize: 2048 }), type: 'audio/wav' },
        { name: 'a.wt', bytes: surgeFile(2, 2048, 0.25) },
      ];
      await dropOn(page, files, {
        look: async () => {
          const overlay = page.getByTestId('drop-overlay');
          await overlay.waitFor();
          assert.equal(
            await overlay.textContent(),
            'Drop WAV or .wt files (one replaces the table, several add frames) — or an image to turn into a table',
          );
          await page.screenshot({ path: `${shots}drop-highlight.png` });
        },
      });
      await waitForToasts(page, ['Added 3 files']);
      assert.equal(await page.getByTestId('drop-overlay').count(), 0);
      await page.screenshot({ path: `${shots}added-files.png` });
      assert.equal(await shape(page), '68 frames');
      const firsts = await tableFirstSamples(page);
      assert.deepEqual(firsts.slice(1, 5), [0.25, 0.25, 0.5, -0.25]);

      await page.getByRole('button', { name: 'Undo' }).click();
      await page.getByTestId('frame-count').filter({ hasText: '64 frames' }).waitFor();
      assert.deepEqual((await tableFirstSamples(page)).slice(0, 1), firsts.slice(0, 1));

      // A file that is not what its name says, a drop that carried no file, then one table replacing the rest.
      await dropOn(page, [{ name: 'junk.wt', bytes: Buffer.from('not a wavetable at all') }]);
      await waitForToasts(page, ['Added 3 files', 'Couldn’t import: invalid format: not a Surge .wt file']);
      await dropOn(page, [], { text: 'just text' });
      await waitForToasts(page, [
        'Added 3 files',
        'Couldn’t import: invalid format: not a Surge .wt file',
        `That file couldn’t be read. ${cloudHint}`,
      ]);
      await dropOn(page, [{ name: 'Single.wt', bytes: surgeFile(5, 512, 0.1) }]);
      await waitForToasts(page, [
        'Added 3 files',
        'Couldn’t import: invalid format: not a Surge .wt file',
        `That file couldn’t be read. ${cloudHint}`,
        'Loaded Single.wt',
      ]);
      assert.equal(await shape(page), '5 frames');
      assert.equal(await page.getByRole('button', { name: 'Undo' }).isDisabled(), true);
    });
  });

  it('decodes other formats with the browser: a FLAC recording adds one frame', async () => {
    const flac = soxFile('tone.flac', ['-r', '48000', '-n', '-c', '2', '-b', '16', ['synth', '4800s', 'sine', '440', 'sine', '660']]);
    await openPage(async (page) => {
      await dropOn(page, [
        { name: 'tone.flac', bytes: flac, type: 'audio/flac' },
        { name: 'c.wt', bytes: surgeFile(3, 2048, 0.25) },
      ]);
      await waitForToasts(page, ['Added 2 files']);
      assert.equal(await shape(page), '68 frames');
    });
  });

  it('an image among the files opens only the Image dialog', async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
    await openPage(async (page) => {
      await dropOn(page, [
        { name: 'a.wt', bytes: surgeFile(2, 256, 0.5) },
        { name: 'Face.png', bytes: png, type: 'image/png' },
      ]);
      await page.getByText('Import image “Face.png”').waitFor();
      assert.equal(await shape(page), '64 frames');
      assert.deepEqual(await toastsSoFar(page), []);
    });
  });
});

describe('files let go outside the main area', () => {
  it('are refused, so the browser never opens them in place of the page', async () => {
    await openPage(async (page) => {
      const transfer = await dataTransfer(page, [{ name: 'a.wt', bytes: surgeFile(2, 256, 0.5) }]);
      await page.dispatchEvent('main', 'dragover', { dataTransfer: transfer });
      await page.getByTestId('drop-overlay').waitFor();
      const refused = await page.evaluate((dt) => {
        const bar = document.querySelector('header') ?? document.body;
        const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt });
        const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt });
        return [bar.dispatchEvent(over), dt.dropEffect, bar.dispatchEvent(drop)];
      }, transfer);
      assert.deepEqual(refused, [false, 'none', false]);
      assert.equal(await page.getByTestId('drop-overlay').count(), 0);
      assert.equal(await shape(page), '64 frames');
      assert.deepEqual(await toastsSoFar(page), []);
    });
  });
});

// Presses `key` until the page opens its file chooser: on a busy machine the page
// may still be settling (a start-up dialog or busy layer takes keys) at the first press.
async function pressForChooser(page, key) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const chooser = page.waitForEvent('filechooser', { timeout: 5_000 });
    await page.keyboard.press(key);
    try {
      return await chooser;
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
  }
}

describe('choosing files', () => {
  it('opens files with Ctrl+O and samples through New > Sample', async () => {
    const flac = soxFile('voice.flac', ['-r', '48000', '-n', '-c', '1', '-b', '24', ['synth', '4800s', 'sine', '220']]);
    await openPage(async (page) => {
      const chooser = await pressForChooser(page, 'Control+o');
      assert.equal(chooser.isMultiple(), true);
      await chooser.setFiles([{ name: 'Opened.wt', mimeType: 'application/octet-stream', buffer: surgeFile(7, 1024, 0.3) }]);
      await waitForToasts(page, ['Loaded Opened.wt']);
      assert.equal(await shape(page), '7 frames');

      await page.getByRole('button', { name: /^New/ }).click();
      const [sample] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('menuitem', { name: /^Sample/ }).click()]);
      assert.equal(sample.isMultiple(), false);
      await sample.setFiles([{ name: 'voice.flac', mimeType: 'audio/flac', buffer: flac }]);
      // The browser decodes at 44.1 kHz: 4,800 samples at 48 kHz become 4,410.
      await page.getByText('Sample → wavetable: “voice”').waitFor();
      await page.getByText(/^4,410 samples · 44100 Hz/).waitFor();
      await page.screenshot({ path: `${shots}sample-dialog.png` });
    });
  });

  it('samples an AIFF recording, which Chromium cannot decode, bit for bit as the same recording in WAV', async () => {
    // 16,384 samples (8 frames of 2,048) at 32 kHz, which the browser's decoder would have resampled.
    const aiff = soxFile('voice.aiff', [
      '-r',
      '32000',
      '-n',
      '-c',
      '1',
      '-b',
      '16',
      ['synth', '16384s', 'sine', '220', 'sine', '330', 'vol', '0.7'],
    ]);
    const wav = soxFile('voice.wav', [join(scratch, 'voice.aiff'), []]);
    const pcm = wav.subarray(wav.indexOf('data') + 8);
    const expected = Array.from({ length: pcm.length / 2 }, (_, i) => pcm.readInt16LE(i * 2) / 32768);
    assert.equal(expected.length, 16384);

    /** New > Sample with `file`; the dialog's meta line; then one table of the raw frames. */
    async function sampleThrough(page, file, name) {
      await page.getByRole('button', { name: /^New/ }).click();
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('menuitem', { name: /^Sample/ }).click()]);
      await chooser.setFiles(file);
      const dialog = page.getByRole('dialog', { name: `Sample → wavetable: “${name}”` });
      await dialog.waitFor();
      const meta = await dialog.getByTestId('sample-meta').textContent();
      assert.equal(await dialog.getByRole('radio', { name: /^Wavetable WAV/ }).isChecked(), true);
      await dialog.getByRole('checkbox', { name: 'Normalize each frame' }).uncheck();
      await dialog.getByRole('button', { name: 'Create table' }).click();
      await dialog.waitFor({ state: 'detached' });
      return { meta, samples: (await withTable(page, (t) => t.frames.map((f) => Array.from(f)))).flat() };
    }

    await openPage(async (page) => {
      const refused = await page.evaluate(
        async (bytes) => {
          try {
            await new OfflineAudioContext(1, 1, 44100).decodeAudioData(Uint8Array.from(bytes).buffer);
            return false;
          } catch {
            return true;
          }
        },
        [...aiff],
      );
      assert.equal(refused, true, 'this browser decodes AIFF itself');

      const fromAiff = await sampleThrough(page, { name: 'voice.aiff', mimeType: 'audio/aiff', buffer: aiff }, 'voice');
      assert.match(fromAiff.meta, /^16,384 samples · 32000 Hz · 0\.51s/);
      const fromWav = await sampleThrough(page, { name: 'voice copy.wav', mimeType: 'audio/wav', buffer: wav }, 'voice copy');
      assert.match(fromWav.meta, /^16,384 samples · 32000 Hz/);
      assert.equal(fromAiff.samples.length, 16384);
      assert.deepEqual(fromAiff.samples, expected);
      assert.deepEqual(fromAiff.samples, fromWav.samples);
      assert.deepEqual(await toastsSoFar(page), []);
    });
  });

  it('inside the plug-in asks the plug-in’s dialog and imports what it sends back', async () => {
    await openPage(
      async (page) => {
        await page.getByRole('button', { name: /^New/ }).click();
        await page.getByRole('menuitem', { name: /^Wavetable file/ }).click();
        await page.waitForFunction(() => window.__posted.some((t) => JSON.parse(t).type === 'pick'));
        const pick = (await page.evaluate(() => window.__posted.map((t) => JSON.parse(t)))).find((m) => m.type === 'pick');
        assert.deepEqual(pick, {
          type: 'pick',
          id: 1,
          extensions: ['wt', 'wav', 'wave', 'aif', 'aiff', 'mp3', 'm4a', 'aac', 'flac', 'ogg', 'caf'],
          multiple: true,
        });
        const data = surgeFile(9, 256, -0.25).toString('base64');
        await page.evaluate((message) => window.__ltPlugin.receive(message), { type: 'picked', id: 1, files: [{ name: 'Host.wt', data }] });
        await waitForToasts(page, ['Loaded Host.wt']);
        assert.equal(await shape(page), '9 frames');
      },
      { plugin: true },
    );
  });
});
