// Pencil and line strokes through the editor's pointer handling, on the real table model.
import { beforeAll, describe, expect, it } from 'vitest';
import { limitTemplates } from '$lib/editor/limits';
import { loadLibrary } from '../support/tables';
import { flat, rig, undoSteps } from './support';

beforeAll(loadLibrary);

const n = 2048;
const halfWave = limitTemplates.find((t) => t.id === 'half')!;

describe('pencil', () => {
  it('a click that does not move writes one sample and makes one undo step', () => {
    const r = rig([flat(n), flat(n)]);
    expect(r.editor.press(r.at(0.5, 0.5))).toBe(true);
    r.editor.release();
    const frame = r.table.frames[0];
    const written = [...frame.keys()].filter((i) => frame[i] !== 0);
    expect(written).toEqual([Math.round(0.5 * (n - 1))]);
    expect(frame[written[0]]).toBeCloseTo(0.5, 2);
    expect(r.table.frames[1]).toEqual(flat(n));
    expect(undoSteps(r.table)).toBe(1);
  });

  it('a stroke is one undo step, and undo brings the frame back', () => {
    const r = rig([flat(n)]);
    const before = r.table.frames[0];
    r.editor.press(r.at(0.1, 0.2));
    for (let k = 1; k <= 20; k++) {
      r.editor.move(r.at(0.1 + k * 0.02, 0.2 + k * 0.01));
      r.frame();
    }
    r.editor.release();
    expect(undoSteps(r.table)).toBe(1);
    r.table.undo();
    expect(r.table.frames[0]).toBe(before);
  });

  it('coalesces moves into one update per animation frame and leaves no gaps in a fast stroke', () => {
    const r = rig([flat(n)]);
    r.editor.press(r.at(0.1, 0.5));
    const afterPress = r.updates;
    r.editor.move(r.at(0.3, -0.5));
    r.editor.move(r.at(0.6, 0.5));
    r.editor.move(r.at(0.9, 0.5));
    expect(r.pending).toHaveLength(1);
    r.frame();
    expect(r.updates - afterPress).toBe(1);
    r.editor.release();
    const frame = r.table.frames[0];
    const points = [
      [0.1, 0.5],
      [0.3, -0.5],
      [0.6, 0.5],
      [0.9, 0.5],
    ].map(([p, v]) => [Math.round(p * (n - 1)), v]);
    for (let s = 0; s + 1 < points.length; s++) {
      const [i0, v0] = points[s];
      const [i1, v1] = points[s + 1];
      for (let i = i0; i <= i1; i++) expect(frame[i], `sample ${i}`).toBeCloseTo(v0 + ((v1 - v0) * (i - i0)) / (i1 - i0), 2);
    }
    expect(frame[points[0][0] - 1]).toBe(0);
    expect(frame[points[3][0] + 1]).toBe(0);
  });

  it('draws into every target frame', () => {
    const r = rig([flat(n), flat(n), flat(n)]);
    r.table.selectWith(2, { ctrlKey: true });
    r.editor.press(r.at(0.25, 0.75));
    r.editor.move(r.at(0.5, 0.75));
    r.editor.release();
    const i = Math.round(0.4 * (n - 1));
    expect(r.table.frames[0][i]).toBeCloseTo(0.75, 2);
    expect(r.table.frames[1][i]).toBe(0);
    expect(r.table.frames[2][i]).toBeCloseTo(0.75, 2);
    expect(undoSteps(r.table)).toBe(1);
  });

  it('with the "Half-wave" limits, drawing at -0.8 writes 0', () => {
    const r = rig([flat(n, 0.3)]);
    r.bounds.applyLimitTemplate(halfWave);
    r.editor.press(r.at(0.2, -0.8));
    r.editor.move(r.at(0.4, -0.8));
    r.frame();
    r.editor.release();
    const frame = r.table.frames[0];
    for (let i = Math.round(0.2 * (n - 1)); i <= Math.round(0.4 * (n - 1)); i++) expect(frame[i]).toBe(0);
    expect(frame[0]).toBeCloseTo(0.3, 6);
  });

  it('changes nothing outside the region, and a stroke wholly outside it leaves no undo step', () => {
    const r = rig([flat(n)]);
    r.bounds.setRegion({ a: 0.5, b: 0.75 });
    r.editor.press(r.at(0.1, 0.5));
    r.editor.move(r.at(0.4, 0.5));
    r.frame();
    r.editor.release();
    expect(r.table.frames[0]).toEqual(flat(n));
    expect(r.table.canUndo).toBe(false);

    r.editor.press(r.at(0.4, 0.5));
    r.editor.move(r.at(0.9, 0.5));
    r.editor.release();
    const frame = r.table.frames[0];
    const inside = [...frame.keys()].filter((i) => frame[i] !== 0);
    expect(inside[0] / n).toBeGreaterThanOrEqual(0.5);
    expect(inside[inside.length - 1] / n).toBeLessThanOrEqual(0.75);
    expect(undoSteps(r.table)).toBe(1);
  });

  it('with Shift draws a straight segment from where Shift was first held, on the frames as they were then', () => {
    const r = rig([flat(n)]);
    r.editor.press(r.at(0.1, 0.5));
    r.editor.move(r.at(0.2, 0.5));
    r.frame();
    r.editor.move(r.at(0.5, -0.5, true)); // Shift held from 0.2
    r.frame();
    r.editor.move(r.at(0.3, 0.25, true)); // the segment follows the pointer
    r.frame();
    r.editor.release();
    const frame = r.table.frames[0];
    const at = (p: number) => frame[Math.round(p * (n - 1))];
    expect(at(0.15)).toBeCloseTo(0.5, 5);
    expect(at(0.25)).toBeCloseTo(0.375, 2);
    expect(at(0.4)).toBe(0); // the earlier, longer segment is gone
    expect(undoSteps(r.table)).toBe(1);
  });
});

describe('line', () => {
  it('redraws one straight line from the press to the pointer, level with Shift', () => {
    const r = rig([flat(n)], 'line');
    r.editor.press(r.at(0.25, -0.5));
    r.editor.move(r.at(0.75, 0.5));
    r.frame();
    r.editor.move(r.at(0.5, 0.5));
    r.frame();
    r.editor.release();
    let frame = r.table.frames[0];
    expect(frame[Math.round(0.375 * (n - 1))]).toBeCloseTo(0, 2);
    expect(frame[Math.round(0.6 * (n - 1))]).toBe(0);
    expect(undoSteps(r.table)).toBe(1);

    r.editor.press(r.at(0.25, -0.5));
    r.editor.move(r.at(0.75, 0.9, true));
    r.editor.release();
    frame = r.table.frames[0];
    for (const p of [0.3, 0.5, 0.7]) expect(frame[Math.round(p * (n - 1))]).toBeCloseTo(-0.5, 2);
  });
});

describe('view tool', () => {
  it('does not draw', () => {
    const r = rig([flat(n)], 'view');
    expect(r.editor.press(r.at(0.5, 0.5))).toBe(false);
    expect(r.table.frames[0]).toEqual(flat(n));
  });
});

describe('region selection', () => {
  it('stores a drag longer than 0.01 of the cycle; a shorter one ends selection without a region', () => {
    const r = rig([flat(n)]);
    r.bounds.selectingRegion = true;
    r.editor.press(r.at(0.3, 0));
    r.editor.move(r.at(0.305, 0));
    r.editor.release();
    expect(r.bounds.selectingRegion).toBe(false);
    expect(r.bounds.region).toBeNull();

    r.bounds.selectingRegion = true;
    r.editor.press(r.at(0.6, 0));
    r.editor.move(r.at(0.2, 0));
    r.editor.release();
    expect(r.bounds.region!.a).toBeCloseTo(0.2, 3);
    expect(r.bounds.region!.b).toBeCloseTo(0.6, 3);
    expect(r.table.canUndo).toBe(false);
  });
});

describe('presses without a focused frame', () => {
  it('do nothing', () => {
    const r = rig([flat(n)]);
    r.table.frames = [];
    expect(r.editor.press(r.at(0.5, 0.5))).toBe(false);
  });
});
