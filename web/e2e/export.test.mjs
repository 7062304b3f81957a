// The Export dialog in Chromium: downloads with the right names and bytes in a
// browser, the folder-of-files refusal, kept choices; and in the desktop app
// (a stand-in inside the page) a linked device folder written into and converted.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { serveDist } from './server.mjs';
import { loadTable, until, withPage } from './shellPage.mjs';
import { recordToasts, waitForToast } from './libraryPage.mjs';
import { installFakeDesktop } from './desktopFake.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const dialog = (page) => page.getByRole('dialog', { name: 'Export' });

async function openExport(page) {
  await page.getByRole('button', { name: 'Export', exact: true }).click();
  await dialog(page).waitFor();
}

/** Chunk id → size of a WAVE file's chunks, and its format fields. */
function wavInfo(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  const chunks = new Map();
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = bytes.readUInt32LE(at + 4);
    chunks.set(bytes.toString('latin1', at, at + 4), { at: at + 8, size });
    at += 8 + size + (size & 1);
  }
  const fmt = chunks.get('fmt ').at;
  return { chunks, channels: bytes.readUInt16LE(fmt + 2), rate: bytes.readUInt32LE(fmt + 4), bits: bytes.readUInt16LE(fmt + 14) };
}

async function exportDownload(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    dialog(page).getByRole('button', { name: 'Export', exact: true }).click(),
  ]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

describe('export in a browser', () => {
  it('downloads a grid with its shape, and device files under their names', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await loadTable(page, { name: 'Grid', count: 6, size: 2048, rows: 2 });
      await openExport(page);
      assert.equal(await dialog(page).getByTestId('export-summary').innerText(), '6 frames × 2048 samples · 3 × 2 grid');
      let file = await exportDownload(page);
      assert.equal(file.name, 'Grid.wav');
      assert.equal(file.bytes.length, 49294);
      let info = wavInfo(file.bytes);
      assert.ok(info.chunks.has('wt3d') && info.chunks.has('clm '));
      assert.deepEqual([info.channels, info.rate, info.bits], [1, 44100, 32]);
      await waitForToast(page, 'Exported Grid.wav');
      await until(async () => (await dialog(page).count()) === 0, 'the dialog to close');

      // Other tools at 512 samples, 16-bit, 48 kHz, untagged, under an empty name.
      await openExport(page);
      await dialog(page)
        .getByRole('radio', { name: /Other tools/ })
        .click();
      await dialog(page).getByRole('textbox').first().fill('');
      await dialog(page).getByLabel('Frame size', { exact: true }).selectOption('512');
      await dialog(page).getByLabel('Bit depth', { exact: true }).selectOption('16');
      await dialog(page).getByLabel('Sample rate', { exact: true }).selectOption('48000');
      await dialog(page).getByText('Tag the frame size (clm)').click();
      file = await exportDownload(page);
      assert.equal(file.name, 'wavetable.wav');
      info = wavInfo(file.bytes);
      assert.deepEqual([info.rate, info.bits, info.chunks.has('clm '), info.chunks.has('wt3d')], [48000, 16, false, false]);
      assert.equal(info.chunks.get('data').size, 6 * 512 * 2);

      // Serum: the table's name when the field is empty; the choice is kept for the next opening.
      await openExport(page);
      assert.equal(
        await dialog(page)
          .getByRole('radio', { name: /Other tools/ })
          .getAttribute('aria-checked'),
        'true',
      );
      await dialog(page).getByRole('radio', { name: /Serum/ }).click();
      await dialog(page).getByRole('textbox').first().fill('  ');
      file = await exportDownload(page);
      assert.equal(file.name, 'Grid.wav');
      info = wavInfo(file.bytes);
      assert.deepEqual([info.bits, info.chunks.has('clm '), info.chunks.has('wt3d')], [32, true, false]);
      await page.reload();
      await page.getByTestId('frame-count').waitFor();
      await openExport(page);
      assert.equal(await dialog(page).getByRole('radio', { name: /Serum/ }).getAttribute('aria-checked'), 'true');
    });
  });

  it('says when a set of files is chosen that a browser cannot write it, refuses it on Export and stays open', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await loadTable(page, { name: 'Vol', count: 64, size: 256, rows: 4, layers: 4 });
      await openExport(page);
      const desktopOnly = dialog(page).getByText('This format is a folder of files, which needs the desktop app.');
      assert.equal(await desktopOnly.count(), 0);
      await dialog(page)
        .getByRole('radio', { name: /Piston Honda/ })
        .click();
      const warnings = await dialog(page).getByRole('listitem').allInnerTexts();
      assert.deepEqual(warnings, [
        '⚠ This format is a folder of files, which needs the desktop app.',
        '⚠ Writes 1.wav–8.wav as a set, replacing files with those names.',
        '⚠ Piston Honda Mk III reads an 8 × 8 × 8 volume; this table (4 × 4 × 4 volume) is resampled to 512 frames in order.',
      ]);
      await dialog(page).getByRole('button', { name: 'Export', exact: true }).click();
      await waitForToast(page, 'Export failed: This format is a folder of files, which needs the desktop app.');
      assert.equal(await dialog(page).count(), 1);
      assert.equal(await dialog(page).getByRole('button', { name: 'Export', exact: true }).isEnabled(), true);
      assert.equal(await dialog(page).getByRole('button', { name: 'Link a folder' }).count(), 0);
    });
  });
});

describe('playing into the SWN', () => {
  it('plays the sphere once, shows its progress, and can be stopped', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await loadTable(page, { name: 'Orb', count: 27, size: 512, rows: 3, layers: 3 });
      await openExport(page);
      await dialog(page)
        .getByRole('radio', { name: /4ms SWN/ })
        .click();
      assert.equal(await dialog(page).getByRole('button', { name: 'Link a folder' }).count(), 0);
      const play = dialog(page).getByRole('button', { name: 'Play into SWN' });
      await play.click();
      const progress = dialog(page).getByRole('progressbar', { name: 'Sending the sphere' });
      await progress.waitFor();
      await until(async () => Number(await progress.getAttribute('value')) > 0.05, 'the sphere to play');
      await dialog(page).getByRole('button', { name: 'Stop', exact: true }).click();
      await play.waitFor();
      await play.click();
      await waitForToast(page, 'Sphere sent. Turn Browse on the SWN to hear it, and save it there to keep it.');
      assert.equal(await page.evaluate(() => window.__toasts.filter((t) => t.startsWith('Sphere sent')).length), 1);
      await play.waitFor();
    });
  });
});

describe('export in the desktop app', () => {
  const stereo = (() => {
    // 4096 frames of 16-bit stereo: the Deluge reads it, but wants mono.
    const data = 4096 * 2 * 2;
    const b = Buffer.alloc(44 + data);
    b.write('RIFF', 0, 'latin1');
    b.writeUInt32LE(36 + data, 4);
    b.write('WAVEfmt ', 8, 'latin1');
    b.writeUInt32LE(16, 16);
    b.writeUInt16LE(1, 20);
    b.writeUInt16LE(2, 22);
    b.writeUInt32LE(44100, 24);
    b.writeUInt32LE(44100 * 4, 28);
    b.writeUInt16LE(4, 32);
    b.writeUInt16LE(16, 34);
    b.write('data', 36, 'latin1');
    b.writeUInt32LE(data, 40);
    return [...b];
  })();

  it('links a Deluge card, writes into SAMPLES/WAVETABLES and converts what it reads wrongly', async () => {
    const seed = {
      folders: ['/card/SAMPLES/WAVETABLES', '/exports'],
      files: { '/card/SAMPLES/WAVETABLES/Old.wav': stereo },
      folderAnswers: ['/card'],
    };
    await withPage(server, { init: installFakeDesktop, initArg: seed }, async (page) => {
      await page.evaluate(recordToasts);
      await loadTable(page, { name: 'Pad', count: 8, size: 2048 });
      await openExport(page);
      await dialog(page)
        .getByRole('radio', { name: /^Deluge/ })
        .click();
      await dialog(page).getByRole('button', { name: 'Link a folder' }).click();
      const status = dialog(page).getByTestId('folder-status');
      await until(async () => /1 table there/.test(await status.innerText()), 'the scan');
      assert.match(await status.innerText(), /· 1 needs converting/);
      assert.equal(await dialog(page).getByRole('radio', { name: '/card/SAMPLES/WAVETABLES' }).isChecked(), true);

      await dialog(page).getByRole('button', { name: 'Convert all' }).click();
      await waitForToast(page, 'Converted 1 file in Deluge');
      const old = await page.evaluate(() => [...window.__desk.files.get('/card/SAMPLES/WAVETABLES/Old.wav')]);
      const oldInfo = wavInfo(Buffer.from(old));
      assert.deepEqual([oldInfo.channels, oldInfo.bits], [1, 24]);

      const main = dialog(page).getByRole('button', { name: 'Save to Deluge' });
      assert.equal(await main.getAttribute('title'), 'Write straight into /card/SAMPLES/WAVETABLES');
      await main.click();
      await waitForToast(page, 'Saved to Deluge: Pad.wav');
      const pad = await page.evaluate(() => [...(window.__desk.files.get('/card/SAMPLES/WAVETABLES/Pad.wav') ?? [])]);
      const padInfo = wavInfo(Buffer.from(pad));
      assert.deepEqual([padInfo.bits, padInfo.chunks.get('data').size, padInfo.chunks.has('clm ')], [24, 8 * 2048 * 3, true]);

      // The linked folder stays the location; "Choose a location" is kept once picked.
      await openExport(page);
      assert.match(await dialog(page).getByTestId('folder-status').innerText(), /2 tables there/);
      await dialog(page).getByText('Choose a location').click();
      await page.evaluate(() => window.__desk.saveAnswers.push('/exports/Pad.wav'));
      await dialog(page).getByRole('button', { name: 'Export', exact: true }).click();
      await waitForToast(page, 'Exported Pad.wav');
      assert.ok(await page.evaluate(() => window.__desk.files.has('/exports/Pad.wav')));
    });
  });
});
