import { beforeAll, describe, expect, it } from 'vitest';
import { makeShape } from '$lib/build/shapes';
import { EffectDrag, effectChoices, effectLabel, effectText, effectTitle } from '$lib/inspector/effect';
import { inspectorShapes, processOps, runProcess, shapeTitle, writeShape } from '$lib/inspector/frameOps';
import { gridKeysHint } from '$lib/inspector/keyframes';
import { cellLit, hoverText, matrixShape, rowCountChoices, selectShape, resizingLabel, shapeSummary } from '$lib/inspector/sizePicker';
import { positionText, scopeText, selectionHeader } from '$lib/inspector/texts';
import { applyAttr } from '$lib/lumencore';
import { TableModel } from '$lib/table/tableModel.svelte';
import { loadLibrary, marks } from '../support/tables';

beforeAll(loadLibrary);

function table(count = 8, size = 64, rows = 1, layers = 1): TableModel {
  const t = new TableModel();
  t.load(
    'T',
    Array.from({ length: count }, (_, i) => makeShape(i % 2 ? 'saw' : 'square', size)),
    undefined,
    rows,
    layers,
  );
  return t;
}

/** A scheduler run by hand. */
function manual() {
  const queue: (() => void)[] = [];
  return {
    schedule: (run: () => void) => void queue.push(run),
    // Until nothing is scheduled: work spread over several frames runs to its end.
    flush: () => {
      for (let run = queue.shift(); run !== undefined; run = queue.shift()) run();
    },
  };
}

const same = (a: Float32Array, b: Float32Array) => expect(Array.from(a)).toEqual(Array.from(b));

describe('selection words', () => {
  it('scope, header and position follow the selection and the shape', () => {
    const t = table(12, 32, 2, 2);
    t.select(7);
    // 3 columns × 2 rows per layer: frame 8 is column 2, row 1, layer 2.
    expect(positionText(t)).toBe('2, 1, 2');
    expect(selectionHeader(t)).toBe('Frame 2, 1, 2');
    expect(scopeText(t)).toBe('this frame');
    t.selectWith(9, { shiftKey: true });
    expect(selectionHeader(t)).toBe('3 frames');
    expect(scopeText(t)).toBe('the 3 selected frames');
    t.selectAll();
    expect(selectionHeader(t)).toBe('All 12');
    expect(scopeText(t)).toBe('every frame');
    const grid = table(6, 32, 2);
    grid.select(4);
    expect(positionText(grid)).toBe('2, 2');
    const row = table(6);
    row.select(4);
    expect(selectionHeader(row)).toBe('Frame 5');
    const one = table(1);
    one.selectAll();
    expect(scopeText(one)).toBe('this frame');
  });
});

describe('shapes and processing', () => {
  it('write into every target as one undo step; noise is drawn anew for each', () => {
    const t = table();
    t.select(1);
    t.selectWith(3, { shiftKey: true });
    const untouched = t.frames[0];
    writeShape(t, 'triangle');
    same(t.frames[2], makeShape('triangle', 64));
    expect(t.frames[2]).not.toBe(t.frames[3]);
    expect(t.frames[0]).toBe(untouched);
    writeShape(t, 'noise');
    expect(Array.from(t.frames[1])).not.toEqual(Array.from(t.frames[2]));
    t.undo();
    same(t.frames[1], makeShape('triangle', 64));
    expect(shapeTitle('saw', 'every frame')).toBe('Replace every frame with a saw wave');
    expect(inspectorShapes).toEqual(['sine', 'triangle', 'saw', 'square', 'pulse', 'noise']);
  });

  it.each([
    ['Invert', (f: Float32Array) => f.map((v) => -v)],
    ['Reverse', (f: Float32Array) => f.slice().reverse()],
    ['Clear', (f: Float32Array) => new Float32Array(f.length)],
  ] as const)('%s', (label, expected) => {
    const t = table();
    const before = t.frames[0];
    runProcess(
      t,
      processOps.find((op) => op.label === label)!,
    );
    same(t.frames[0], expected(before));
    expect(t.frames[1]).not.toBe(undefined);
    expect(t.canUndo).toBe(true);
  });

  it('Normalize, Remove DC and Align 0✕ use the library on each frame', () => {
    const t = table(2, 64);
    const quiet = makeShape('sine', 64).map((v, i) => 0.25 * makeShape('sine', 64)[(i + 16) % 64] + 0.1);
    t.apply([quiet, t.frames[1]]);
    t.select(0);
    runProcess(
      t,
      processOps.find((op) => op.label === 'Remove DC')!,
    );
    expect(Math.abs(t.frames[0].reduce((s, v) => s + v, 0))).toBeLessThan(1e-4);
    runProcess(
      t,
      processOps.find((op) => op.label === 'Normalize')!,
    );
    expect(Math.max(...t.frames[0].map(Math.abs))).toBeCloseTo(1, 5);
    runProcess(
      t,
      processOps.find((op) => op.label === 'Align 0✕')!,
    );
    expect(t.frames[0][0]).toBeGreaterThanOrEqual(0);
    expect(t.frames[0][63]).toBeLessThan(0);
    expect(processOps.map((op) => op.title('this frame'))).toEqual([
      'Flip this frame upside down',
      'Play this frame backward (reverses the samples, not the frame order)',
      'Scale this frame to full level, each on its own',
      'Center this frame on zero',
      'Rotate this frame to start at a rising zero crossing',
      'Silence this frame',
    ]);
  });
});

describe('the filter and phase slider', () => {
  it('offers six effects with their words', () => {
    expect(effectChoices.map(effectLabel)).toEqual(['Low-pass', 'High-pass', 'Band-pass', 'Comb', 'Dispersion', 'All-pass']);
    expect(effectText(10, 0)).toBe('drag to apply');
    expect(effectText(10, -0.42)).toBe('resonant low-pass 42%');
    expect(effectText(15, 1)).toBe('comb (every 6th) 100%');
    expect(effectTitle(12, 'the 3 selected frames')).toBe(
      'Drag to apply band-pass to the 3 selected frames; let go to keep it (one undo step). It springs back so you can drag again to add more.',
    );
  });

  it('applies to the targets live from the frames at the first move, and keeps one undo step on release', () => {
    const t = table();
    t.select(2);
    t.selectWith(3, { shiftKey: true });
    const base = t.frames.slice();
    const clock = manual();
    const drag = new EffectDrag(t, clock.schedule);
    drag.move(10, 0.2);
    clock.flush();
    same(t.frames[2], applyAttr(base[2], 10, 0.2));
    expect(t.canUndo).toBe(false);
    drag.move(10, 0.5);
    drag.move(10, 0.6);
    clock.flush();
    same(t.frames[3], applyAttr(base[3], 10, 0.6));
    drag.release(10, 0.6);
    expect(t.frames[0]).toBe(base[0]);
    expect(t.canUndo).toBe(true);
    // A new drag starts from the result.
    drag.move(10, 0.6);
    drag.release(10, 0.6);
    same(t.frames[2], applyAttr(applyAttr(base[2], 10, 0.6), 10, 0.6));
    t.undo();
    t.undo();
    expect(t.frames[2]).toBe(base[2]);
    expect(t.canUndo).toBe(false);
  });

  it('a release before the last move was shown applies the final amount', () => {
    const t = table();
    const base = t.frames[0];
    const drag = new EffectDrag(t, () => {});
    drag.move(11, 0.3);
    drag.move(11, 0.9);
    drag.release(11, 0.9);
    same(t.frames[0], applyAttr(base, 11, 0.9));
    expect(t.canUndo).toBe(true);
  });

  it('released at 0 it leaves no undo step and the frames as they were', () => {
    const t = table();
    const base = t.frames.slice();
    const clock = manual();
    const drag = new EffectDrag(t, clock.schedule);
    drag.move(13, 0.7);
    clock.flush();
    expect(t.frames[0]).not.toBe(base[0]);
    drag.move(13, 0);
    drag.release(13, 0);
    expect(t.frames[0]).toBe(base[0]);
    expect(t.canUndo).toBe(false);
    drag.release(13, 0.5);
    expect(t.canUndo).toBe(false);
  });
});

describe('letting go of the filter and phase slider over many frames', () => {
  /** A clock that moves on 5 ms at each reading: every step of work takes 5 ms. */
  function slowClock() {
    let t = 0;
    return () => (t += 5);
  }

  it('lands the frames over the next frames when they are not ready, as one undo step', async () => {
    const t = table(24, 4096);
    t.selectAll();
    const base = t.frames.slice();
    const clock = manual();
    const drag = new EffectDrag(t, clock.schedule, slowClock());
    drag.move(12, 0.4);
    const landing = drag.release(12, 0.4);
    expect(landing).not.toBeNull();
    expect(drag.active).toBe(false);
    expect(t.canUndo).toBe(false);
    clock.flush();
    await landing;
    expect(t.canUndo).toBe(true);
    t.frames.forEach((frame, i) => same(frame, applyAttr(base[i], 12, 0.4)));
    t.undo();
    expect(t.frames).toEqual(base);
  });

  it('a new drag while a release lands starts from the landed frames', () => {
    const t = table(24, 4096);
    t.selectAll();
    const base = t.frames.slice();
    const clock = manual();
    const drag = new EffectDrag(t, clock.schedule, slowClock());
    drag.move(10, 0.5);
    expect(drag.release(10, 0.5)).not.toBeNull();
    drag.move(10, 0.3);
    expect(t.canUndo).toBe(true);
    same(t.frames[5], applyAttr(base[5], 10, 0.5));
    clock.flush();
    same(t.frames[5], applyAttr(applyAttr(base[5], 10, 0.5), 10, 0.3));
  });

  it('changes no frame of an empty table, and holds none', () => {
    const t = new TableModel();
    const drag = new EffectDrag(t, () => {});
    drag.move(10, 0.5);
    expect(drag.release(10, 0.5)).toBeNull();
    expect(t.frames).toEqual([]);
  });

  it('a table replaced while a release lands keeps the new table and no step', async () => {
    const t = table(24, 4096);
    t.selectAll();
    const clock = manual();
    const drag = new EffectDrag(t, clock.schedule, slowClock());
    drag.move(15, 0.8);
    const landing = drag.release(15, 0.8);
    const other = Array.from({ length: 3 }, () => makeShape('sine', 64));
    t.load('Other', other);
    clock.flush();
    await landing;
    expect(t.frames).toEqual(other);
    expect(t.canUndo).toBe(false);
  });
});

describe('size picker choices', () => {
  it('summaries of a row, a grid and a volume', () => {
    expect(shapeSummary({ cols: 64, rows: 1, layers: 1 })).toBe('1 row · 64 frames');
    expect(shapeSummary({ cols: 1, rows: 1, layers: 1 })).toBe('1 row · 1 frame');
    expect(resizingLabel({ cols: 1, rows: 1, layers: 1 })).toBe('Resizing to 1 frame…');
    expect(shapeSummary({ cols: 8, rows: 4, layers: 1 })).toBe('8 × 4 grid · 32 frames');
    expect(shapeSummary({ cols: 8, rows: 8, layers: 4 })).toBe('8 × 8 × 4 volume · 256');
  });

  it('row counts are the fixed ones with the remembered and current counts, sorted', () => {
    expect(rowCountChoices(64, 27)).toEqual([2, 4, 8, 16, 27, 32, 64, 128, 256, 512, 1024]);
  });

  it('the matrix’s first row also means 2 rows; the hover text and lit cells', () => {
    const grid = { cols: 8, rows: 8, layers: 1 };
    expect(matrixShape(3, 0, '2d', grid)).toEqual({ cols: 4, rows: 2, layers: 1 });
    expect(matrixShape(3, 5, '3d', grid)).toEqual({ cols: 4, rows: 6, layers: 4 });
    expect(matrixShape(3, 5, '3d', { cols: 2, rows: 2, layers: 6 })).toEqual({ cols: 4, rows: 6, layers: 6 });
    expect(hoverText(3, 0, '2d', grid)).toBe('4 × 2 ·');
    expect(hoverText(3, 4, '3d', grid)).toBe('4 × 5 × 4 ·');
    expect(cellLit(0, 0, { c: 3, r: 4 }, '2d', grid)).toBe(false);
    expect(cellLit(3, 4, { c: 3, r: 4 }, '2d', grid)).toBe(true);
    expect(cellLit(4, 1, { c: 3, r: 4 }, '2d', grid)).toBe(false);
    expect(cellLit(2, 1, { c: 2, r: 0 }, '2d', grid)).toBe(true);
    expect(cellLit(7, 7, null, '2d', grid)).toBe(true);
    expect(cellLit(8, 7, null, '2d', grid)).toBe(false);
    expect(cellLit(7, 7, null, '3d', grid)).toBe(false);
  });

  it('a size select keeps the other sizes at the table’s, capped at the mode’s limit', () => {
    expect(selectShape('2d', { cols: 64, rows: 1, layers: 1 }, 'cols', 5)).toEqual({ cols: 5, rows: 8, layers: 1 });
    expect(selectShape('3d', { cols: 32, rows: 20, layers: 1 }, 'layers', 3)).toEqual({ cols: 16, rows: 16, layers: 3 });
    expect(selectShape('3d', { cols: 4, rows: 2, layers: 6 }, 'rows', 9)).toEqual({ cols: 4, rows: 9, layers: 6 });
    expect(selectShape('2d', { cols: 4, rows: 2, layers: 6 }, 'cols', 9)).toEqual({ cols: 9, rows: 2, layers: 1 });
  });
});

describe('keyframe hints', () => {
  it('name the fill that the keys give', () => {
    const base = 'Keyframes stay fixed; Fill rebuilds every other frame by morphing between them. Press K or double-click a cell to key it';
    expect(gridKeysHint(marks(16, [0]), 4, 4, false)).toBe(`${base}.`);
    expect(gridKeysHint(marks(16, [0, 3, 12, 15]), 4, 4, false)).toBe(`${base} · lattice, bilinear fill.`);
    expect(gridKeysHint(marks(32, [0, 3, 28, 31, 12, 15, 16, 19]), 4, 4, true)).toBe(`${base} · lattice, trilinear fill.`);
    expect(gridKeysHint(marks(16, [0, 5, 15]), 4, 4, false)).toBe(`${base} · scattered, distance-weighted fill.`);
  });
});
