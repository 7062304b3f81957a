// One file replaces the table; several add frames after the selected frame.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { encodeSurge, encodeWav, init } from '$lib/lumencore';
import { importFiles, sortByName } from '$lib/import';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { fileOf, sine, unreadableFile, wavBytes } from './fixtures';

beforeAll(async () => {
  await init();
});

/** A row of `count` constant frames of `size` samples, frame 1 selected. */
function rowTable(count = 4, size = 256): TableModel {
  const table = new TableModel();
  table.load('Row', constantFrames(count, size));
  table.select(1);
  return table;
}

const surgeFile = (name: string, frames: number, size: number, value: number) =>
  fileOf(encodeSurge(new Float32Array(frames * size).fill(value), size, false), name);

describe('importFiles with one file', () => {
  it('replaces the table without an undo step, keeping a wt3d shape', async () => {
    const table = rowTable();
    table.toggleKey(0);
    const samples = Float32Array.from({ length: 12 * 128 }, (_, i) => Math.sin(i));
    const result = await importFiles([fileOf(encodeWav(samples, 128, 44100, 16, true, 2, 3), 'Grid.wav')], table);
    expect(result).toBeUndefined();
    expect([table.name, table.frameCount, table.cols, table.rows, table.layers, table.frameSize]).toEqual(['Grid', 12, 2, 2, 3, 128]);
    expect([table.canUndo, table.dirty, table.origin]).toEqual([false, false, null]);
  });

  it('returns raw audio unchanged and leaves the table alone', async () => {
    const table = rowTable();
    const before = table.frames;
    const source = await importFiles([fileOf(wavBytes({ samples: sine(5000) }), 'Take 1.wav')], table);
    expect(source).toMatchObject({ name: 'Take 1', sampleRate: 44100 });
    expect(table.frames).toBe(before);
  });
});

describe('importFiles with several files', () => {
  it('adds every file in name order after the selected frame, fitted to the frame size, as one undo step', async () => {
    const table = rowTable(4, 256);
    const files = [
      fileOf(wavBytes({ samples: sine(4096, 2), clm: '<!>2048' }), 'b10.wav'), // 2 frames, resampled to 256
      fileOf(wavBytes({ samples: sine(7000, 9) }), 'b2.wav'), // a recording: exactly one frame
      surgeFile('a.wt', 3, 256, 0.75),
    ];
    await importFiles(files, table);
    expect(table.frameCount).toBe(4 + 3 + 1 + 2);
    expect(table.frames.every((f) => f.length === 256)).toBe(true);
    // Rows 0 and 1 stay, then a.wt's three frames, b2's one frame, b10's two, then the old rows 2 and 3.
    expect([0, 1].map((i) => table.frames[i][0])).toEqual([0, 1]);
    expect([2, 3, 4].map((i) => table.frames[i][0])).toEqual([0.75, 0.75, 0.75]);
    expect(table.frames[6][64]).toBeCloseTo(0.5, 2); // b10's sine, peak at a quarter
    expect([8, 9].map((i) => table.frames[i][0])).toEqual([2, 3]);
    expect(table.selected).toBe(2);
    expect(table.keys.slice(2, 8).every((k) => !k)).toBe(true);
    table.undo();
    expect(table.frameCount).toBe(4);
    expect(table.canUndo).toBe(false);
  });

  it('sorts names with numbers compared by value', () => {
    expect(sortByName([{ name: 'b10.wav' }, { name: 'b2.wav' }, { name: 'a.wt' }]).map((f) => f.name)).toEqual([
      'a.wt',
      'b2.wav',
      'b10.wav',
    ]);
  });

  it('inserts nothing when one of the files fails', async () => {
    const table = rowTable();
    const before = table.frames;
    const files = [surgeFile('a.wt', 2, 256, 0.5), fileOf(wavBytes({ samples: sine(512) }), 'z.wt')];
    await expect(importFiles(files, table)).rejects.toThrow('invalid format: not a Surge .wt file');
    expect(table.frames).toBe(before);
    expect(table.canUndo).toBe(false);
  });

  it('refuses a grid before reading any file', async () => {
    const table = new TableModel();
    table.load('Grid', constantFrames(16, 64), undefined, 4);
    const files = [unreadableFile('a.wav'), unreadableFile('b.wav')];
    await expect(importFiles(files, table)).rejects.toThrow(
      'Several files add frames to a single row, and this table is a 4 × 4 grid. Open one file to replace it, or make the table a row first.',
    );
    table.load('Cube', constantFrames(8, 64), undefined, 2, 2);
    await expect(importFiles(files, table)).rejects.toThrow('this table is a 2 × 2 × 2 volume.');
    expect(table.frameCount).toBe(8);
  });
});

describe('importFiles inside the plug-in', () => {
  afterEach(() => vi.unstubAllGlobals());

  // Two tables of 32 MB are decoded and imported: on a busy machine that takes a while.
  it('refuses a table over the plug-in’s size budget before the page takes it; one at the budget loads', { timeout: 60_000 }, async () => {
    vi.stubGlobal('window', { __LUMENTIDE_PLUGIN__: true });
    vi.resetModules();
    const [inPlugin, models, library] = await Promise.all([
      import('$lib/import'),
      import('$lib/table/tableModel.svelte'),
      import('$lib/lumencore'),
    ]);
    await library.init();
    const table = new models.TableModel();
    table.load('Row', constantFrames(4, 256));
    const before = table.frames;
    // 2049 frames of 4096: one frame past the budget (2048 of 4096).
    const tagged = (frames: number) => fileOf(wavBytes({ samples: sine(frames * 4096, frames), clm: '<!>4096' }), 'big.wav');
    await expect(inPlugin.importFiles([tagged(2049)], table)).rejects.toThrow(
      'That table is too large: a table holds at most 8,388,608 samples.',
    );
    expect(table.frames).toBe(before);
    await inPlugin.importFiles([tagged(2048)], table);
    expect([table.frameCount, table.frameSize]).toEqual([2048, 4096]);
  });
});
