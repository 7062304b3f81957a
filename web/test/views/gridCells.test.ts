import { describe, expect, it } from 'vitest';
import { KeptGridCells } from '$lib/views/gridCells';
import { buildGridScene, type GridSceneInput } from '$lib/views/gridScene';
import { gridPalette } from '../support/palettes';

const frames = Array.from({ length: 16 }, (_, f) =>
  Float32Array.from({ length: 32 }, (_, i) => Math.sin((2 * Math.PI * (1 + (f % 3)) * i) / 32)),
);
const input: GridSceneInput = {
  frames,
  cols: 4,
  rows: 4,
  selected: 0,
  keys: [],
  multi: new Set<number>(),
  position: { x: 0.5, y: 0.5 },
  scanning: false,
  strips: true,
  width: 400,
  height: 300,
  palette: gridPalette,
};

function repaints(kept: KeptGridCells, changes: Partial<GridSceneInput>, canvas = '400 300 1 1') {
  const scene = buildGridScene({ ...input, ...changes });
  const r = kept.update(scene, changes.frames ?? frames, canvas);
  return { all: r.all, cells: r.cells.map((c) => c.index) };
}

describe('the grid view’s kept cells', () => {
  it('are all painted at first, then only those whose look or frame changed', () => {
    const kept = new KeptGridCells();
    expect(repaints(kept, {})).toEqual({ all: true, cells: [...frames.keys()] });
    expect(repaints(kept, {})).toEqual({ all: false, cells: [] });
    // A new selection: the old and the new focused cell; the crosshair is not a cell's.
    expect(repaints(kept, { selected: 5, position: { x: 0, y: 1 } })).toEqual({ all: false, cells: [0, 5] });
    expect(repaints(kept, { selected: 5, multi: new Set([9]), keys: [false, false, true] })).toEqual({ all: false, cells: [2, 9] });
    const edited = frames.slice();
    edited[7] = Float32Array.from(frames[7], (v) => v / 2);
    expect(repaints(kept, { selected: 5, multi: new Set([9]), keys: [false, false, true], frames: edited })).toEqual({
      all: false,
      cells: [7],
    });
  });

  it('are all painted afresh on a new canvas size, transform or cell count', () => {
    const kept = new KeptGridCells();
    repaints(kept, {});
    expect(repaints(kept, {}, '800 600 2 2').all).toBe(true);
    expect(repaints(kept, { frames: frames.slice(0, 12), rows: 3 }, '800 600 2 2').all).toBe(true);
    kept.forget();
    expect(repaints(kept, { frames: frames.slice(0, 12), rows: 3 }, '800 600 2 2').all).toBe(true);
  });
});
