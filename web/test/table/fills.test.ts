import { beforeAll, describe, expect, it } from 'vitest';
import { blendFrames, interpolateFrames } from '$lib/lumencore';
import { blendTwo, fillGrid, findLattice, keyBracket, spreadKeyframes } from '$lib/table/fills';
import { TableModel } from '$lib/table/tableModel.svelte';
import { concat, keyedOf, loadLibrary, marks, wave } from '../support/tables';

beforeAll(loadLibrary);

const size = 64;
const shapes = (count: number) => Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 5), 1 - i / (2 * count), i / 100));

describe('key bracket', () => {
  it.each([
    [[2, 5, 9], 0, [2, 2, 0]],
    [[2, 5, 9], 2, [2, 2, 0]],
    [[2, 5, 9], 9, [9, 9, 0]],
    [[2, 5, 9], 12, [9, 9, 0]],
    [[2, 5, 9], 4, [2, 5, 2 / 3]],
    [[2, 5, 9], 5, [2, 5, 1]],
    [[2, 5, 9], 7, [5, 9, 0.5]],
  ])('%j at %d is %j', (list, v, expected) => {
    expect(keyBracket(list, v)).toEqual(expected);
  });
});

describe('lattice', () => {
  it('finds full lattices and refuses scattered keys', () => {
    expect(findLattice(marks(9, [0, 2, 6, 8]), 3)).toEqual({ keyCols: [0, 2], keyRows: [0, 2], keyLayers: [0] });
    expect(findLattice(marks(16, [0, 5, 15]), 4)).toBeNull();
    expect(findLattice(marks(18, [0, 8, 9, 17]), 3, 3)).toBeNull();
    expect(findLattice(marks(18, [0, 2, 9, 11]), 3, 3)).toEqual({ keyCols: [0, 2], keyRows: [0], keyLayers: [0, 1] });
  });
});

describe('fillGrid', () => {
  it('fills a spectral 3 × 3 lattice from its corners: edges and centre are the library blends', () => {
    const frames = shapes(9);
    const keys = marks(9, [0, 2, 6, 8]);
    const filled = fillGrid(frames, keys, 3, true);
    const half = new Float32Array([0.5, 0.5]);
    const top = blendFrames(concat(frames[0], frames[2]), size, half, true);
    const bottom = blendFrames(concat(frames[6], frames[8]), size, half, true);
    expect(filled[1]).toEqual(top);
    expect(filled[7]).toEqual(bottom);
    expect(filled[3]).toEqual(blendFrames(concat(frames[0], frames[6]), size, half, true));
    expect(filled[4]).toEqual(blendFrames(concat(filled[1], filled[7]), size, half, true));
    for (const k of [0, 2, 6, 8]) expect(filled[k]).toBe(frames[k]);
  });

  it('blends scattered keys with inverse-square-distance weights in key order', () => {
    const frames = shapes(16);
    const keyed = [0, 6, 13];
    const filled = fillGrid(frames, marks(16, keyed), 4, false);
    const flat = concat(...keyed.map((k) => frames[k]));
    // Cell (3, 3) against keys at (0,0), (2,1) and (1,3).
    expect(filled[15]).toEqual(blendFrames(flat, size, new Float32Array([1 / 18, 1 / 5, 1 / 4]), false));
    expect(filled.filter((f, i) => f === frames[i]).length).toBe(3);
  });

  it('fills only inside the keys\u2019 bounding box when asked', () => {
    const frames = shapes(16);
    const filled = fillGrid(frames, marks(16, [5, 7, 9, 11]), 4, false, 4, true);
    const changed = filled.flatMap((f, i) => (f !== frames[i] ? [i] : []));
    expect(changed).toEqual([6, 10]);
  });

  it('needs two keyframes', () => {
    expect(() => fillGrid(shapes(9), marks(9, [4]), 3, false)).toThrow('Mark at least two keyframes (K, or double-click a cell).');
  });

  it('blends two frames only strictly between 0 and 1', () => {
    const [a, b] = shapes(2);
    expect(blendTwo(a, b, 0, true)).toBe(a);
    expect(blendTwo(a, b, 1, true)).toBe(b);
    expect(blendTwo(a, a, 0.5, true)).toBe(a);
  });
});

describe('spreadKeyframes', () => {
  it('keeps evenly picked sources when there are more than the count', () => {
    const frames = shapes(5);
    const out = spreadKeyframes(frames, marks(5, []), 3, false);
    expect(out.frames).toEqual([frames[0], frames[2], frames[4]]);
    expect(out.keys).toEqual([false, false, false]);
    expect(spreadKeyframes(frames, marks(5, [1, 3]), 1, false).frames).toEqual([frames[1]]);
  });

  it('repeats a lone source and refuses counts below 1', () => {
    const [only] = shapes(1);
    const out = spreadKeyframes([only], [false], 3, true);
    expect(out.frames.every((f) => f === only)).toBe(true);
    expect(() => spreadKeyframes([only], [false], 0, true)).toThrow('A table needs at least one frame.');
  });

  it('fills each gap with the library\u2019s in-between frames', () => {
    const frames = shapes(3);
    const out = spreadKeyframes(frames, marks(3, [0, 2]), 5, true);
    expect(out.keys).toEqual([true, false, false, false, true]);
    expect(concat(...out.frames.slice(1, 4))).toEqual(interpolateFrames(frames[0], frames[2], 3, true));
  });
});

function rowTable(count: number, keyed: number[]): TableModel {
  const t = new TableModel();
  t.load('Row', shapes(count), marks(count, keyed));
  return t;
}

describe('morphBetweenKeys', () => {
  it('fills the 62 frames between keys 0 and 63 of a row', () => {
    const t = rowTable(64, [0, 63]);
    const before = t.frames;
    expect(t.morphBetweenKeys(false)).toBeNull();
    expect(t.frames.filter((f, i) => f !== before[i]).length).toBe(62);
    expect(concat(...t.frames.slice(1, 63))).toEqual(interpolateFrames(before[0], before[63], 62, false));
  });

  it('leaves frames outside the keys and between adjacent keys alone', () => {
    const t = rowTable(10, [2, 3, 6]);
    const before = t.frames;
    t.morphBetweenKeys(true);
    expect(t.frames.flatMap((f, i) => (f !== before[i] ? [i] : []))).toEqual([4, 5]);
  });

  it.each([
    [[5], 'Mark at least two keyframes (K) to morph between.'],
    [[], 'Mark at least two keyframes (K) to morph between.'],
  ])('on a row keyed at %j answers %j', (keyed, text) => {
    expect(rowTable(8, keyed).morphBetweenKeys(false)).toBe(text);
  });

  it('returns library errors of the row branch as text and leaves the table', () => {
    const t = new TableModel();
    t.load('Mixed', [wave(8, 1), wave(8, 2), wave(16, 1)], [true, false, true]);
    expect(t.morphBetweenKeys(false)).toBe('frames must share a length');
    expect(t.canUndo).toBe(false);
  });

  it('fills a grid inside its keys and answers the grid message with one key', () => {
    const t = new TableModel();
    t.load('Grid', shapes(9), marks(9, [0, 2, 6, 8]), 3);
    expect(t.morphBetweenKeys(true)).toBeNull();
    expect(t.canUndo).toBe(true);
    t.load('Grid', shapes(9), marks(9, [4]), 3);
    expect(t.morphBetweenKeys(true)).toBe('Mark at least two keyframes (K, or double-click a cell).');
  });
});

describe('resize', () => {
  it('spreads a 64-frame row keyed at 0, 16, 32, 47, 63 to 128 frames with keys at 0, 32, 64, 95, 127', () => {
    const t = rowTable(64, [0, 16, 32, 47, 63]);
    const keyedBefore = [0, 16, 32, 47, 63].map((k) => t.frames[k]);
    expect(t.resize(128, 1, true)).toBeNull();
    expect(t.frameCount).toBe(128);
    expect(keyedOf(t.keys)).toEqual([0, 32, 64, 95, 127]);
    expect([0, 32, 64, 95, 127].map((k) => t.frames[k])).toEqual(keyedBefore);
    expect(t.selected).toBe(0);
  });

  it('re-wraps 64 frames to 8 × 8 and back without recalculating', () => {
    const t = rowTable(64, []);
    t.select(9);
    const before = t.frames;
    expect(t.resize(8, 8, false)).toBeNull();
    expect([t.cols, t.rows, t.selected]).toEqual([8, 8, 9]);
    expect(t.frames.every((f, i) => f === before[i])).toBe(true);
    t.resize(64, 1, false);
    expect([t.cols, t.rows]).toEqual([64, 1]);
    expect(t.frames.every((f, i) => f === before[i])).toBe(true);
  });

  it('treats every cell as a key when an 8 × 8 grid without keys shrinks to 4 × 4; the last one wins', () => {
    const t = new TableModel();
    t.load('Grid', shapes(64), undefined, 8);
    const before = t.frames;
    expect(t.resize(4, 4, false)).toBeNull();
    expect(t.frameCount).toBe(16);
    // New cell (1, 1) receives old cells x, y in {2, 3}; (3, 3) comes last.
    expect(t.frames[5]).toBe(before[3 * 8 + 3]);
    expect(t.keys.every((k) => !k)).toBe(true);
  });

  it('grows a grid into a volume by spreading each cell through the layers', () => {
    const t = new TableModel();
    t.load('Grid', shapes(4), undefined, 2);
    expect(t.resize(2, 2, false, 3)).toBeNull();
    expect([t.cols, t.rows, t.layers]).toEqual([2, 2, 3]);
    expect(t.frames[4]).toBe(t.frames[0]);
  });

  it('moves a grid\u2019s own keys to their scaled cells and fills the rest', () => {
    const t = new TableModel();
    t.load('Grid', shapes(9), marks(9, [0, 2, 6, 8]), 3);
    const corners = [0, 2, 6, 8].map((k) => t.frames[k]);
    expect(t.resize(5, 5, true)).toBeNull();
    expect(keyedOf(t.keys)).toEqual([0, 4, 20, 24]);
    expect([0, 4, 20, 24].map((k) => t.frames[k])).toEqual(corners);
    const half = new Float32Array([0.5, 0.5]);
    expect(t.frames[2]).toEqual(blendFrames(concat(corners[0], corners[1]), size, half, true));
  });

  it('thins a volume\u2019s layers cell by cell', () => {
    const t = new TableModel();
    t.load('Volume', shapes(12), undefined, 2, 3);
    const before = t.frames;
    expect(t.resize(2, 2, false, 2)).toBeNull();
    expect([t.cols, t.rows, t.layers]).toEqual([2, 2, 2]);
    expect(t.frames).toEqual([...before.slice(0, 4), ...before.slice(8, 12)]);
  });

  it('keeps the same shape and refuses sizes that are not whole numbers of at least 1', () => {
    const t = rowTable(8, []);
    expect(t.resize(8, 1, false)).toBeNull();
    expect(t.canUndo).toBe(false);
    for (const [cols, rows, layers] of [
      [0, 1, 1],
      [2.5, 2, 1],
      [4, -1, 1],
      [4, 2, Number.NaN],
    ]) {
      expect(t.resize(cols, rows, false, layers)).toBe('A table needs at least one frame.');
    }
    expect([t.frameCount, t.canUndo]).toEqual([8, false]);
    const empty = new TableModel();
    expect(empty.resize(0, 1, false)).toBe('A table needs at least one frame.');
    expect(empty.resize(4, 1, false)).toBeNull();
    expect(empty.frameCount).toBe(0);
  });
});

describe('resampleTo', () => {
  it('resamples every frame to the new size as one undo step', () => {
    const t = rowTable(3, []);
    t.resampleTo(128);
    expect([t.frameSize, t.frameCount, t.frames[0].length, t.canUndo]).toEqual([128, 3, 128, true]);
    t.resampleTo(128);
    t.undo();
    expect(t.frameSize).toBe(size);
  });
});
