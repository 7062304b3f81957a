// The Export button for every kind of target and place, with the ways of
// writing recorded: names, bytes, toasts, and what ends the export quietly.
import { beforeAll, describe, expect, it } from 'vitest';
import { profileById, type DeviceShape, type ExportFile } from '$lib/devices';
import { genericExportFile, type GenericOptions } from '$lib/export/generic';
import { exportRefusal, folderOfFilesText, runExport, type ExportJob, type ExportWays } from '$lib/export/runExport';
import { exportTargets, lumentideTarget, otherTarget, targetById, targetLocation } from '$lib/export/targets';
import { shapeBoxTexts, summaryLine, targetWarnings } from '$lib/export/texts';
import { decodeWav } from '$lib/lumencore';
import type { PageSetting, Saved } from '$lib/export/writing';
import { loadLibrary, wave } from '../support/tables';
import { riffChunks } from '../library/riff';

beforeAll(loadLibrary);

const frames = (count: number, size = 2048) => Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 5), 0.8));
const shapeOf = (cols: number, rows = 1, layers = 1): DeviceShape => ({ cols, rows, layers });
const generic: GenericOptions = { kind: 'lumentide', frameSize: 2048, bits: 32, rate: 44100, shape: true, tag: true };

function table(count: number, rows = 1, layers = 1, size = 2048) {
  return { name: 'Pad', frames: frames(count, size), frameSize: size, rows, layers, shape: shapeOf(count / (rows * layers), rows, layers) };
}

interface Recorded extends ExportWays {
  toasts: string[];
  busy: string[];
  saved: { name: string; bytes: Uint8Array; filters: unknown }[];
  written: { folder: string; files: readonly ExportFile[] }[];
  shared: { files: readonly ExportFile[]; folder?: string }[];
}

function ways(setting: PageSetting, answers: { save?: Saved | false; folder?: string | null; share?: Saved | false } = {}): Recorded {
  const r: Recorded = {
    setting,
    toasts: [],
    busy: [],
    saved: [],
    written: [],
    shared: [],
    notify: (t) => void r.toasts.push(t),
    async runBusy(label, fn) {
      r.busy.push(label);
      return fn();
    },
    async saveFile(bytes, name, filters) {
      r.saved.push({ name, bytes, filters });
      return answers.save ?? {};
    },
    async shareFiles(files, folder) {
      r.shared.push({ files, folder });
      return answers.share ?? {};
    },
    async folderDialog() {
      return answers.folder === undefined ? '/cards/PH' : answers.folder;
    },
    async writeExportFiles(folder, files) {
      r.written.push({ folder, files });
      return files.map((f) => f.path);
    },
    async send() {
      return ['Pad.wav'];
    },
  };
  return r;
}

const job = (targetId: string, over: Partial<ExportJob> = {}): ExportJob => ({
  target: targetById(targetId),
  folder: null,
  name: 'Pad',
  table: table(8),
  generic: { ...generic, kind: targetById(targetId).generic ?? 'other' },
  ...over,
});

describe('exporting', () => {
  it('downloads one profile file named after the table, with its filter', async () => {
    const w = ways('browser');
    expect(await runExport(job('serum', { name: '  ' }), w)).toBe(true);
    expect(w.saved.map((s) => [s.name, s.filters])).toEqual([['Pad.wav', [{ name: 'Serum / Serum 2', extensions: ['wav'] }]]]);
    expect(w.busy).toEqual(['Exporting Pad.wav…']);
    expect(w.toasts).toEqual(['Exported Pad.wav']);
    const wav = decodeWav(w.saved[0].bytes);
    expect([wav.bitsPerSample, wav.frameSizeHint, wav.samples.length]).toEqual([32, 2048, 8 * 2048]);
    wav.free();
  });

  it('writes a Surge .wt and says where a shared file went', async () => {
    const w = ways('tablet', { save: { where: 'On My iPad › Lumentide' } });
    await runExport(job('surge-xt', { name: 'My/Table:1' }), w);
    expect(w.saved[0].name).toBe('My_Table_1.wt');
    expect(w.saved[0].filters).toEqual([{ name: 'Surge XT', extensions: ['wt'] }]);
    expect(w.toasts).toEqual(['Exported My_Table_1.wt to On My iPad › Lumentide']);
  });

  it('keeps the dialog open when a save dialog is cancelled', async () => {
    const w = ways('desktop', { save: false });
    expect(await runExport(job('lumentide'), w)).toBe(false);
    expect(w.toasts).toEqual([]);
    const again = ways('desktop', { folder: null });
    expect(await runExport(job('piston-honda', { table: table(64, 4, 4, 256) }), again)).toBe(false);
    expect(again.written).toEqual([]);
  });

  it('refuses a folder of files in a browser, writes it into a chosen folder in the desktop app', async () => {
    const volume = table(64, 4, 4, 256);
    await expect(runExport(job('piston-honda', { table: volume }), ways('browser'))).rejects.toThrow(folderOfFilesText);
    // The dialog says so as soon as the target is chosen, with the same words; other targets and settings pass.
    expect(exportRefusal(targetById('piston-honda'), 'browser')).toBe(folderOfFilesText);
    expect(exportRefusal(targetById('piston-honda'), 'desktop')).toBeNull();
    expect(exportRefusal(targetById('piston-honda'), 'tablet')).toBeNull();
    expect(exportRefusal(targetById('serum'), 'browser')).toBeNull();
    expect(exportRefusal(targetById('lumentide'), 'browser')).toBeNull();
    const w = ways('desktop');
    expect(await runExport(job('piston-honda', { table: volume }), w)).toBe(true);
    expect(w.written[0].folder).toBe('/cards/PH');
    expect(w.written[0].files.map((f) => f.path)).toEqual(['1.wav', '2.wav', '3.wav', '4.wav', '5.wav', '6.wav', '7.wav', '8.wav']);
    expect(w.busy).toEqual(['Writing 8 files…']);
    expect(w.toasts).toEqual(['Exported 8 files to PH']);
    const tablet = ways('tablet', { share: { where: 'On My iPad › Lumentide › Pad' } });
    await runExport(job('piston-honda', { table: volume }), tablet);
    expect(tablet.shared[0].folder).toBe('Pad');
    expect(tablet.toasts).toEqual(['Exported 8 files to On My iPad › Lumentide › Pad']);
  });

  it('sends into a linked folder', async () => {
    const w = ways('desktop');
    const folder = { id: 'c', name: 'Deluge', profileId: 'deluge', path: '/card' };
    expect(await runExport(job('deluge', { folder }), w)).toBe(true);
    expect(w.busy).toEqual(['Sending to Deluge…']);
    expect(w.toasts).toEqual(['Saved to Deluge: Pad.wav']);
  });

  it('names generic files from the Name field, "wavetable" when empty, never a path', async () => {
    const w = ways('browser');
    await runExport(job('other', { name: '' }), w);
    await runExport(job('other', { name: '../../x' }), w);
    expect(w.saved.map((s) => s.name)).toEqual(['wavetable.wav', '_.._x.wav']);
    expect(w.toasts).toEqual(['Exported wavetable.wav', 'Exported _.._x.wav']);
  });
});

describe('generic WAV files', () => {
  const grid = table(6, 2);
  it.each([
    ['lumentide, shape on', { kind: 'lumentide', shape: true }, ['clm ', 'wt3d'], 2048],
    ['lumentide, shape off', { kind: 'lumentide', shape: false }, ['clm '], 2048],
    ['other, tagged, resampled', { kind: 'other', tag: true, frameSize: 512 }, ['clm '], 512],
    ['other, untagged', { kind: 'other', tag: false }, [], 2048],
  ] as const)('%s', (_, over, chunks, size) => {
    const file = genericExportFile(grid, 'Grid', { ...generic, ...over });
    expect(file.name).toBe('Grid.wav');
    const ids = riffChunks(file.bytes).map((c) => c.id);
    for (const id of ['clm ', 'wt3d']) expect(ids.includes(id)).toBe((chunks as readonly string[]).includes(id));
    const wav = decodeWav(file.bytes);
    expect(wav.samples.length).toBe(6 * size);
    wav.free();
  });

  it('writes the chosen bit depth and rate', () => {
    const file = genericExportFile(table(2), 'x', { ...generic, kind: 'other', bits: 16, rate: 48000 });
    const wav = decodeWav(file.bytes);
    expect([wav.bitsPerSample, wav.sampleRate]).toEqual([16, 48000]);
    wav.free();
  });
});

describe('targets and texts', () => {
  it('lists the generic targets around the software and hardware profiles', () => {
    expect(exportTargets).toHaveLength(21);
    expect(exportTargets[0]).toBe(lumentideTarget);
    expect(exportTargets.at(-1)).toBe(otherTarget);
    expect(exportTargets.filter((t) => t.heading).map((t) => [t.id, t.heading])).toEqual([
      ['serum', 'Synths'],
      ['disting-nt', 'Hardware'],
      ['other', 'Anything else'],
    ]);
    expect(targetById('piston-honda').blurb).toBe('8 WAV files · 256-sample frames, each exactly 64');
    expect(targetById('modwave').blurb).toBe('WAV · 2048 or 256-sample frames, up to 64');
  });

  it('picks a linked folder unless "Choose a location" was chosen', () => {
    const deluge = targetById('deluge');
    const a = { id: 'a', name: 'Deluge', profileId: 'deluge', path: '/a' };
    const b = { id: 'b', name: 'Deluge', profileId: 'deluge', path: '/b' };
    expect(targetLocation(deluge, [], undefined)).toBe('ask');
    expect(targetLocation(deluge, [a, b], undefined)).toBe('a');
    expect(targetLocation(deluge, [a, b], 'b')).toBe('b');
    expect(targetLocation(deluge, [a, b], 'gone')).toBe('a');
    expect(targetLocation(deluge, [a, b], 'ask')).toBe('ask');
    expect(targetLocation(targetById('swn'), [{ ...a, profileId: 'swn' }], undefined)).toBe('ask');
  });

  it('warns and sums up', () => {
    const volume = shapeOf(4, 4, 4);
    expect(targetWarnings(targetById('piston-honda'), volume, true)).toEqual([
      'Writes 1.wav–8.wav as a set, replacing files with those names.',
      'Piston Honda Mk III reads an 8 × 8 × 8 volume; this table (4 × 4 × 4 volume) is resampled to 512 frames in order.',
    ]);
    expect(targetWarnings(lumentideTarget, shapeOf(3, 2), false)).toEqual([
      'Without wt3d the 3 × 2 grid opens as one row of frames, in Lumentide and Veldra too.',
    ]);
    expect(targetWarnings(lumentideTarget, shapeOf(3, 2), true)).toEqual([]);
    expect(summaryLine(targetById('serum'), shapeOf(300), 2048, false)).toBe('300 frames → 256');
    expect(summaryLine(targetById('serum'), shapeOf(1), 2048, false)).toBe('1 frame');
    expect(summaryLine(lumentideTarget, shapeOf(3, 2), 1024, true)).toBe('6 frames × 1024 samples · 3 × 2 grid');
    expect(shapeBoxTexts(shapeOf(8))).toEqual({
      title: 'Only grids and volumes have a shape to record',
      note: 'This table is a single row, so there’s no shape to record.',
    });
    expect(shapeBoxTexts(shapeOf(2, 2, 2)).note).toBe('Keeps the 2 × 2 × 2 volume; other synths read it as one row.');
    expect(profileById('deluge')?.folder).toBe('SAMPLES/WAVETABLES');
  });
});
