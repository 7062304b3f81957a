// The Morph dialog's model: sources fitted to one grid, spread over the layers
// of a volume, named, and made into the table; fitting runs and their order.
import { beforeAll, describe, expect, it } from 'vitest';
import { encodeWav, interpolateFrames } from '$lib/lumencore';
import { fitTableToGrid, morphName, spreadGridsOverLayers, spreadGridsOverLayersInSlices } from '$lib/morph/fit';
import { MorphModel, sourceKindText, type GridReader } from '$lib/morph/morphModel.svelte';
import { readTableBytes, type SourceTable } from '$lib/morph/readTableFile';
import { TableModel } from '$lib/table/tableModel.svelte';
import { splitFrames, type Frame } from '$lib/table/frames';
import { keyedOf, loadLibrary, wave } from '../support/tables';

beforeAll(loadLibrary);

const size = 64;
const row = (count: number, h: number): SourceTable => {
  const frames = Array.from({ length: count }, (_, i) => wave(size, h, 0.3 + (0.6 * i) / Math.max(1, count - 1)));
  return { frames, cols: count, rows: 1 };
};
const asFile = (name: string) => new File([new Uint8Array(1)], name);

/** A model whose wavetable files are read from a table of names. */
function model(tables: Record<string, SourceTable> = {}, readers: Record<string, GridReader> = {}) {
  return new MorphModel(size, {
    openImage: (file) => readers[file.name] ?? fail(file.name),
    readTable: async (file) =>
      tables[file.name] ??
      Promise.reject(new Error(`${file.name} isn’t a wavetable (no frame size tag). Turn it into one with New → Sample first.`)),
  });
}
const fail = (name: string): never => {
  throw new Error(`no reader for ${name}`);
};

/** An image reader answering a fixed grid after `gate` resolves. */
function reader(h: number, gate: Promise<void> = Promise.resolve()): GridReader & { closed: boolean; asked: number } {
  return {
    closed: false,
    asked: 0,
    async grid(cols, rows, frameSize) {
      this.asked++;
      await gate;
      return Array.from({ length: cols * rows }, (_, i) => wave(frameSize, h, 0.2 + (0.7 * i) / (cols * rows)));
    },
    close() {
      this.closed = true;
    },
  };
}

describe('morphing tables', () => {
  it('makes "Pad → Bell → Choir" with the sources keyed on layers 1, 3 and 5', async () => {
    const m = model({ 'Pad.wav': row(4, 1), 'Bell.wav': row(4, 3), 'Choir.wt': row(4, 5) });
    const notes: string[] = [];
    await m.addTableFiles([asFile('Pad.wav'), asFile('Bell.wav'), asFile('Choir.wt')], (t) => notes.push(t));
    expect(notes).toEqual([]);
    expect(m.sources.map((s) => [s.name, sourceKindText(s)])).toEqual([
      ['Pad', '4 frames'],
      ['Bell', '4 frames'],
      ['Choir', '4 frames'],
    ]);
    m.cols = 4;
    m.rows = 2;
    m.layers = 5;
    expect(m.layerChoices[0]).toBe(3);
    await m.refit();
    await m.rebuild();
    const table = new TableModel();
    expect(m.create(table)).toBe('Morphed 3 tables through 5 layers');
    expect(table.name).toBe('Pad → Bell → Choir');
    expect([table.cols, table.rows, table.layers, table.frameCount]).toEqual([4, 2, 5, 40]);
    const keyedLayers = [...new Set(keyedOf(table.keys).map((i) => Math.floor(i / 8)))];
    expect(keyedLayers).toEqual([0, 2, 4]);
    expect(keyedOf(table.keys)).toHaveLength(24);
    // Layer 2 (the second layer) is the spectral morph halfway from Pad to Bell, cell by cell.
    const pad = m.fitted[m.sources[0].id];
    const bell = m.fitted[m.sources[1].id];
    expect(table.frames[8 + 5]).toEqual(splitFrames(interpolateFrames(pad[5], bell[5], 1, true), size)[0]);
    expect(table.frames[2 * 8 + 3]).toBe(bell[3]);
  });

  it('places two images on the first and last of 8 layers and morphs the layers between', async () => {
    const a = reader(1);
    const b = reader(4);
    const m = model({}, { 'a.png': a, 'b.png': b });
    m.addImages([asFile('a.png'), asFile('b.png')]);
    expect(m.sources.map(sourceKindText)).toEqual(['Image', 'Image']);
    await m.refit();
    await m.rebuild();
    const result = m.result;
    if (result === null || !('volume' in result)) throw new Error('no volume');
    const { frames, keys } = result.volume;
    expect(frames).toHaveLength(512);
    expect([...new Set(keyedOf(keys).map((i) => Math.floor(i / 64)))]).toEqual([0, 7]);
    const first = m.fitted[m.sources[0].id];
    const last = m.fitted[m.sources[1].id];
    const between = splitFrames(interpolateFrames(first[9], last[9], 6, true), size);
    for (let layer = 1; layer < 7; layer++) expect(frames[layer * 64 + 9]).toEqual(between[layer - 1]);
    m.close();
    expect([a.closed, b.closed]).toEqual([true, true]);
  });

  it('takes the grid of a grid added first and spreads a row over it', async () => {
    const grid: SourceTable = { ...row(16, 2), cols: 4, rows: 4 };
    const m = model({ 'Grid.wav': grid, 'Long.wav': row(64, 6) });
    await m.addTableFiles([asFile('Grid.wav'), asFile('Long.wav')], () => {});
    expect([m.cols, m.rows, m.layers]).toEqual([4, 4, 8]);
    expect(sourceKindText(m.sources[0])).toBe('4 × 4 grid');
    await m.refit();
    await m.rebuild();
    expect(m.fitted[m.sources[0].id]).toEqual(grid.frames);
    const spread = m.fitted[m.sources[1].id];
    expect(spread).toHaveLength(16);
    expect(spread[0]).toEqual(row(64, 6).frames[0]);
    expect(spread[15]).toEqual(row(64, 6).frames[63]);
  });

  it('reports a WAV without a frame size and adds nothing more', async () => {
    const m = model({ 'Pad.wav': row(4, 1), 'Late.wav': row(4, 2) });
    const notes: string[] = [];
    await m.addTableFiles([asFile('Pad.wav'), asFile('Voice.wav'), asFile('Late.wav')], (t) => notes.push(t));
    expect(notes).toEqual(['Voice.wav isn’t a wavetable (no frame size tag). Turn it into one with New → Sample first.']);
    expect(m.sources.map((s) => s.name)).toEqual(['Pad']);
    expect(m.result).toEqual({ error: 'Add at least two tables to morph between.' });
    expect(m.adding).toBe(false);
  });

  it('keeps only the newest fitting run, whatever order the answers come in', async () => {
    const gates: (() => void)[] = [];
    const slow: GridReader = {
      async grid(cols, rows, frameSize) {
        await new Promise<void>((resolve) => gates.push(resolve));
        return Array.from({ length: cols * rows }, () => wave(frameSize, 2));
      },
      close() {},
    };
    const m = model({ 'Pad.wav': row(4, 1) }, { 'img.png': slow });
    await m.addTableFiles([asFile('Pad.wav')], () => {});
    m.addImages([asFile('img.png')]);
    const older = m.refit();
    await new Promise((resolve) => setTimeout(resolve, 0));
    m.spectral = false;
    m.cols = 2;
    m.rows = 2;
    const newer = m.refit();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(gates).toHaveLength(2);
    expect(m.result).toBeNull();
    gates[1]();
    await newer;
    expect(m.fitting).toBe(false);
    gates[0]();
    await older;
    expect(Object.values(m.fitted).map((g) => g.length)).toEqual([4, 4]);
    await m.rebuild();
    expect(m.result).not.toBeNull();
  });

  it('shows a failing image as the error and refuses more than 4096 frames', async () => {
    const broken: GridReader = { grid: () => Promise.reject(new Error('x.png: bad image')), close() {} };
    const m = model({ 'Pad.wav': row(4, 1) }, { 'x.png': broken });
    await m.addTableFiles([asFile('Pad.wav')], () => {});
    m.addImages([asFile('x.png')]);
    await m.refit();
    await m.rebuild();
    expect(m.result).toEqual({ error: 'x.png: bad image' });
    m.remove(m.sources[1].id);
    m.addCurrent(Object.assign(new TableModel(), {}));
    const table = new TableModel();
    table.load('  ', row(4, 3).frames);
    m.addCurrent(table);
    expect(m.sources.map((s) => s.name)).toEqual(['Pad', 'Current table']);
    m.cols = 16;
    m.rows = 16;
    m.layers = 17;
    await m.refit();
    await m.rebuild();
    expect(m.result).toEqual({ error: '4352 frames is too many; use a smaller grid or fewer layers.' });
  });

  it('moves and removes sources, and names long morphs by their count', () => {
    const m = model();
    const readers = ['a', 'b', 'c'].map(() => reader(1));
    const m2 = new MorphModel(size, { openImage: () => readers.shift() as GridReader });
    m2.addImages(['a.png', 'b.png', 'c.png'].map(asFile));
    m2.move(m2.sources[0].id, 1);
    expect(m2.sources.map((s) => s.name)).toEqual(['b', 'a', 'c']);
    m2.move(m2.sources[0].id, -1);
    expect(m2.sources.map((s) => s.name)).toEqual(['b', 'a', 'c']);
    expect(m.sources).toEqual([]);
    expect(morphName(['Pad', 'Bell', 'Choir'])).toBe('Pad → Bell → Choir');
    expect(morphName(Array.from({ length: 6 }, (_, i) => `A rather long table name ${i}`))).toBe('Morph of 6 tables');
  });
});

describe('making the volume', () => {
  it('makes it a slice at a time and drops a build that a newer one replaced', async () => {
    const m = model({ 'Pad.wav': row(4, 1), 'Bell.wav': row(4, 3) });
    await m.addTableFiles([asFile('Pad.wav'), asFile('Bell.wav')], () => {});
    await m.refit();
    expect(m.waitingText).toBe('Morphing the layers…');
    let pauses = 0;
    let clock = 0;
    const slow = spreadGridsOverLayersInSlices(
      Object.values(m.fitted),
      8,
      true,
      async () => {
        pauses++;
        return true;
      },
      () => (clock += 20),
    );
    expect((await slow)?.frames).toHaveLength(512);
    expect(pauses).toBe(63);

    let release!: () => void;
    const first = m.rebuild(() => new Promise((resolve) => (release = resolve)));
    m.layers = 4;
    const second = m.rebuild();
    await second;
    expect(m.result !== null && 'volume' in m.result && m.result.volume.frames.length).toBe(256);
    release?.();
    await first;
    expect(m.result !== null && 'volume' in m.result && m.result.volume.frames.length).toBe(256);
  });
});

describe('fitting and reading', () => {
  it('fits a grid to another grid through its keyframes', () => {
    const grid: SourceTable = { ...row(4, 1), cols: 2, rows: 2 };
    const fitted = fitTableToGrid(grid, 3, 3, size, false);
    expect(fitted).toHaveLength(9);
    expect(fitted[0]).toBe(grid.frames[0]);
    expect(fitted[8]).toBe(grid.frames[3]);
    expect(fitTableToGrid(grid, 2, 2, 32, false)[0]).toHaveLength(32);
  });

  it('spreads single sources over layers by cell', () => {
    const a: Frame[] = [wave(size, 1), wave(size, 2)];
    const b: Frame[] = [wave(size, 3), wave(size, 4)];
    const v = spreadGridsOverLayers([a, b], 3, false);
    expect(v.frames[0]).toBe(a[0]);
    expect(v.frames[5]).toBe(b[1]);
    expect(v.keys).toEqual([true, true, false, false, true, true]);
  });

  it('reads a volume file as its first layer, a tagged WAV as a row', async () => {
    const frames = Array.from({ length: 12 }, (_, i) => wave(size, 1 + (i % 3)));
    const flat = new Float32Array(frames.flatMap((f) => [...f]));
    const volume = await readTableBytes(encodeWav(flat, size, 44100, 32, true, 2, 2), 'Vol.wav');
    expect([volume.cols, volume.rows, volume.frames.length]).toEqual([3, 2, 6]);
    const tagged = await readTableBytes(encodeWav(flat, size, 44100, 32, true, 0, 0), 'Row.wav');
    expect([tagged.cols, tagged.rows]).toEqual([12, 1]);
    await expect(readTableBytes(encodeWav(flat, 1, 44100, 16, false, 0, 0), 'Plain.wav')).rejects.toThrow(
      'Plain.wav isn’t a wavetable (no frame size tag). Turn it into one with New → Sample first.',
    );
  });
});
