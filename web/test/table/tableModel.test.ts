import { beforeAll, describe, expect, it } from 'vitest';
import { TableModel, undoLimit } from '$lib/table/tableModel.svelte';
import { constantFrames, loadLibrary, marks } from '../support/tables';

beforeAll(loadLibrary);

function table(count: number, rows = 1, layers = 1, keys?: boolean[]): TableModel {
  const t = new TableModel();
  t.load('Test', constantFrames(count), keys, rows, layers);
  return t;
}

describe('apply', () => {
  it('refuses frames that do not fill the shape and adds no undo step', () => {
    const t = table(4);
    expect(() => t.apply(constantFrames(10), { rows: 3 })).toThrow(new Error("10 frames don't fill 3 rows × 1 layer"));
    expect(t.canUndo).toBe(false);
    expect(t.frameCount).toBe(4);
  });

  it('does nothing with an empty list', () => {
    const t = table(4);
    t.apply([]);
    expect(t.canUndo).toBe(false);
    expect(t.dirty).toBe(false);
  });

  it('keeps untouched frames and the key list by identity; a one-frame edit changes one array', () => {
    const t = table(6, 1, 1, marks(6, [2]));
    const before = t.frames;
    const keys = t.keys;
    const next = before.slice();
    next[3] = new Float32Array(8).fill(9);
    t.apply(next);
    expect(t.frames.filter((f, i) => f !== before[i])).toEqual([next[3]]);
    expect(t.keys).toBe(keys);
    t.undo();
    expect(t.frames).toBe(before);
  });

  it('carries marks by index, clears the multi-selection when the count changes, and clamps the focus', () => {
    const t = table(4, 1, 1, marks(4, [1, 3]));
    t.select(3);
    t.selectWith(1, { ctrlKey: true });
    t.apply(constantFrames(2));
    expect(t.keys).toEqual([false, true]);
    expect(t.selected).toBe(1);
    expect(t.selection.size).toBe(0);
    expect(t.dirty && !t.fresh && t.canUndo && !t.canRedo).toBe(true);
  });
});

describe('undo and redo', () => {
  it('keeps 100 steps and drops the oldest on the 101st', () => {
    const t = table(1);
    const firstEdit = constantFrames(1);
    t.apply(firstEdit);
    for (let i = 0; i < undoLimit; i++) t.apply(constantFrames(1));
    let steps = 0;
    while (t.canUndo) {
      t.undo();
      steps++;
    }
    expect(steps).toBe(100);
    expect(t.frames).toBe(firstEdit);
  });

  it('empties the redo stack on a change, and keeps dirty, name and origin through undo', () => {
    const t = table(3);
    t.markSaved({ rootId: 'r', path: 'a.wav' });
    t.name = 'Kept';
    t.apply(constantFrames(3));
    t.undo();
    expect(t.canRedo).toBe(true);
    expect(t.dirty).toBe(true);
    expect(t.name).toBe('Kept');
    expect(t.origin).toEqual({ rootId: 'r', path: 'a.wav' });
    t.apply(constantFrames(2));
    expect(t.canRedo).toBe(false);
    t.redo();
    expect(t.frameCount).toBe(2);
  });

  it('drops selection members beyond the restored table', () => {
    const t = table(4);
    t.apply(constantFrames(10));
    t.selectWith(8, { ctrlKey: true });
    expect(t.targets).toEqual([0, 8]);
    t.undo();
    expect([...t.selection]).toEqual([0]);
    t.select(2);
    t.selectWith(3, { shiftKey: true });
    t.redo();
    expect(t.targets).toEqual([0, 2, 3]);
  });
});

describe('load', () => {
  it.each([
    [10, 2, 2, 2, 1, 5],
    [12, 2, 3, 2, 3, 2],
    [10, 3, 1, 1, 1, 10],
    [9, 3, 2, 3, 1, 3],
    [9, 0, 1, 1, 1, 9],
    [8, 2.5, 1, 1, 1, 8],
  ])('%d frames with rows %d and layers %d give rows %d, layers %d and %d columns', (n, rows, layers, r, l, cols) => {
    const t = table(n, rows, layers);
    expect([t.rows, t.layers, t.cols]).toEqual([r, l, cols]);
  });

  it('with no frames changes nothing and stashes nothing', () => {
    const t = table(3);
    let stashed = 0;
    t.beforeReplace = () => stashed++;
    t.load('Empty', []);
    expect(t.name).toBe('Test');
    expect(t.frameCount).toBe(3);
    expect(stashed).toBe(0);
  });

  it('resets history, origin and flags, and pads missing marks', () => {
    const t = table(3);
    t.apply(constantFrames(3));
    t.markSaved({ rootId: 'r', path: 'x' });
    t.fresh = true;
    t.load('Next', constantFrames(3, 16), [true]);
    expect(t.keys).toEqual([true, false, false]);
    expect([t.canUndo, t.canRedo, t.dirty, t.fresh, t.origin, t.frameSize]).toEqual([false, false, false, false, null, 16]);
  });
});

describe('derived values', () => {
  it('lists targets in numeric order', () => {
    const t = table(101);
    t.select(9);
    t.selectWith(100, { ctrlKey: true });
    t.selectWith(10, { ctrlKey: true });
    t.selectWith(2, { ctrlKey: true });
    expect(t.targets).toEqual([2, 9, 10, 100]);
    expect(t.multi).toBe(true);
  });

  it('gives cells and indices of a volume', () => {
    const t = table(24, 3, 2);
    t.select(17);
    expect([t.cols, t.layerSize, t.layer, t.is2D, t.is3D]).toEqual([4, 12, 1, true, true]);
    expect(t.cell()).toEqual({ x: 1, y: 1, z: 1 });
    expect(t.index(3, 2)).toBe(23);
    expect(t.current).toBe(t.frames[17]);
  });
});

describe('selection', () => {
  it('keeps the focused frame when it is Ctrl-clicked', () => {
    const t = table(5);
    t.select(2);
    t.selectWith(2, { ctrlKey: true });
    t.selectWith(2, { metaKey: true });
    expect(t.targets).toEqual([2]);
    expect(t.selection.has(2)).toBe(true);
  });

  it('selects a range with Shift without moving the focus', () => {
    const t = table(6);
    t.select(4);
    t.selectWith(1, { shiftKey: true });
    expect([...t.selection].sort()).toEqual([1, 2, 3, 4]);
    expect(t.selected).toBe(4);
  });

  it('toggles a fully selected line off with Ctrl, clearing the selection when nothing is left', () => {
    const t = table(9, 3);
    t.select(4);
    t.selectLine('row', 1);
    expect(t.targets).toEqual([3, 4, 5]);
    t.selectLine('row', 1, { ctrlKey: true });
    expect(t.selection.size).toBe(0);
    expect(t.selected).toBe(4);
    t.selectLine('col', 0, { shiftKey: true });
    expect(t.targets).toEqual([0, 1, 3, 4, 6, 7]);
  });

  it('moves the focus to the smallest member when the line lacks it', () => {
    const t = table(8, 2, 2);
    t.select(1);
    t.selectLine('layer', 1);
    expect(t.selected).toBe(4);
    expect(t.targets).toEqual([4, 5, 6, 7]);
  });
});

describe('row edits', () => {
  it('ignores out-of-range and grid cases', () => {
    const one = table(1);
    one.remove(0);
    expect(one.frameCount).toBe(1);
    const row = table(4);
    for (const [from, to] of [
      [1, 1],
      [1, -1],
      [1, 4],
    ])
      row.move(from, to);
    expect(row.canUndo).toBe(false);
    const grid = table(4, 2);
    grid.insert(0, constantFrames(1));
    grid.duplicate(0);
    grid.reverseOrder();
    expect(grid.canUndo).toBe(false);
  });

  it('removes, moves, duplicates, inserts and reverses with their marks', () => {
    const t = table(4, 1, 1, marks(4, [1]));
    const f = t.frames;
    t.remove(3);
    expect(t.selected).toBe(2);
    t.move(1, 2);
    expect(t.frames).toEqual([f[0], f[2], f[1]]);
    expect(t.keys).toEqual([false, false, true]);
    t.duplicate(2);
    expect(t.keys).toEqual([false, false, true, true]);
    expect(t.frames[3]).not.toBe(t.frames[2]);
    expect(t.frames[3]).toEqual(t.frames[2]);
    const added = constantFrames(2);
    t.insert(1, added);
    expect([t.frames[1], t.frames[2], t.selected]).toEqual([added[0], added[1], 1]);
    expect(t.keys).toEqual([false, false, false, false, true, true]);
    t.reverseOrder();
    expect(t.selected).toBe(4);
    expect(t.keys).toEqual([true, true, false, false, false, false]);
  });
});

describe('marks', () => {
  it('marks the corners of a volume without repeats, as one undo step', () => {
    const t = table(18, 3, 2);
    t.keyCorners();
    expect(t.keys.flatMap((k, i) => (k ? [i] : []))).toEqual([0, 2, 6, 8, 9, 11, 15, 17]);
    t.toggleKey(0);
    t.clearKeys();
    expect(t.keys.every((k) => !k)).toBe(true);
    t.undo();
    t.undo();
    expect(t.keys[0]).toBe(true);
  });
});

describe('live edits', () => {
  it('makes one undo step of a drag, and none when discarded', () => {
    const t = table(3);
    const before = t.frames;
    t.begin();
    t.setFramesLive(new Map([[1, new Float32Array(8)]]));
    t.begin();
    t.setFramesLive(new Map([[2, new Float32Array(8)]]));
    expect(t.canUndo).toBe(false);
    t.end();
    t.undo();
    expect(t.frames).toBe(before);
    t.begin();
    t.discard();
    t.end();
    expect(t.canUndo).toBe(false);
  });
});

describe('capture and restore', () => {
  it('brings back the table, its flags and both stacks', () => {
    const t = table(3);
    t.apply(constantFrames(5));
    const state = t.capture();
    t.load('Other', constantFrames(2));
    t.restore(state);
    expect([t.name, t.frameCount, t.dirty, t.canUndo]).toEqual(['Test', 5, true, true]);
    t.undo();
    expect(t.frameCount).toBe(3);
  });
});

describe('focus and frame transforms', () => {
  it('selects a layer at the same cell, clamped to the volume', () => {
    const t = table(24, 3, 2);
    t.select(5);
    t.selectLayer(1);
    expect(t.selected).toBe(17);
    t.selectLayer(9);
    expect(t.selected).toBe(17);
    t.selectLayer(-1);
    expect(t.selected).toBe(5);
  });

  it('changes only the targets of a frame transform, in one undo step', () => {
    const t = table(5);
    const before = t.frames;
    t.select(1);
    t.selectWith(3, { ctrlKey: true });
    t.transformFrame((frame, i) => frame.map((v) => v + 10 * i));
    expect(t.frames.map((f) => f[0])).toEqual([0, 11, 2, 33, 4]);
    expect([t.frames[0], t.frames[2], t.frames[4]]).toEqual([before[0], before[2], before[4]]);
    expect(t.frames[0]).toBe(before[0]);
    t.undo();
    expect(t.frames).toBe(before);
  });

  it('cuts a whole-table transform into frames of the new size', () => {
    const t = table(4);
    t.transform((flat, size) => {
      expect([flat.length, size]).toEqual([32, 8]);
      return flat.subarray(0, 30);
    }, 6);
    expect([t.frameCount, t.frameSize]).toEqual([5, 6]);
  });
});
