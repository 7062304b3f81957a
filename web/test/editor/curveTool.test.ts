// The curve tool and the limit handles through the editor's pointer handling.
import { beforeAll, describe, expect, it } from 'vitest';
import { applyCurve, curveTemplates, defaultHandles } from '$lib/editor/curves';
import { limitTemplates } from '$lib/editor/limits';
import { loadLibrary, wave } from '../support/tables';
import { flat, rig, undoSteps, type Rig } from './support';

beforeAll(loadLibrary);

const n = 2048;
const at = (frame: Float32Array, phase: number) => frame[Math.round(phase * n)];

/** Drags bend handle `index` (at its own x) by `dv`. */
function bendHandle(r: Rig, index: number, dv: number, toPhase?: number): void {
  const h = r.curve.handles[index];
  const base = r.curveState.focusedBase(r.table)!;
  const y = at(base, h.x) + h.v;
  r.editor.press(r.at(h.x, y));
  r.editor.move(r.at(toPhase ?? h.x, y + dv));
  r.frame();
  r.editor.release();
}

describe('bend', () => {
  it('dragging a handle bends every target from its base, as one undo step', () => {
    const r = rig([wave(n, 1, 0.5), flat(n), wave(n, 3, 0.25)], 'curve');
    r.table.selectAll();
    r.editor.syncCurve();
    bendHandle(r, 2, 0.3); // the handle at 0.25
    for (const f of [0, 1, 2]) {
      const base = r.curveState.base.get(f)!;
      const bent = r.table.frames[f];
      expect(at(bent, 0.25) - at(base, 0.25)).toBeCloseTo(0.3, 2);
      expect(at(bent, 0.6)).toBe(at(base, 0.6)); // beyond the neighbours the bend is 0
    }
    expect(undoSteps(r.table)).toBe(1);
    // A second drag reshapes the same base: the first bend is not added twice.
    bendHandle(r, 2, -0.3);
    expect(at(r.table.frames[1], 0.25)).toBeCloseTo(0, 2);
  });

  it('keeps a handle inside the region', () => {
    const r = rig([flat(n)], 'curve');
    r.bounds.setRegion({ a: 0.2, b: 0.4 });
    r.editor.syncCurve();
    expect(r.curve.handles).toEqual(defaultHandles('bend', { a: 0.2, b: 0.4 }));
    bendHandle(r, 4, 0.5, 0.9);
    expect(r.curve.handles[4].x).toBeCloseTo(0.4, 9);
    const frame = r.table.frames[0];
    const changed = [...frame.keys()].filter((i) => frame[i] !== 0);
    expect(changed[0] / n).toBeGreaterThanOrEqual(0.2);
    expect(changed[changed.length - 1] / n).toBeLessThanOrEqual(0.4);
  });

  it('a press between handles inserts one there at the curve’s value and drags it', () => {
    const r = rig([flat(n)], 'curve');
    r.editor.syncCurve();
    r.editor.press(r.at(0.3, 0));
    r.editor.move(r.at(0.3, 0.4));
    r.editor.release();
    expect(r.curve.handles).toHaveLength(9);
    expect(r.curve.handles[3].x).toBeCloseTo(0.3, 2);
    expect(at(r.table.frames[0], r.curve.handles[3].x)).toBeCloseTo(0.4, 2);
  });
});

describe('envelope', () => {
  it('a press below zero drags the mirror, and the gain stays within 0 … 2', () => {
    const r = rig([wave(n, 1, 1)], 'curve');
    r.curve.setMode('envelope');
    r.editor.serveCurveRequest();
    expect(r.curve.handles.every((h) => h.v === 1)).toBe(true);
    const h = r.curve.handles[2]; // x 0.25, drawn at +1 and -1
    r.editor.press(r.at(h.x, -1));
    r.editor.move(r.at(h.x, -0.5));
    r.frame();
    r.editor.release();
    expect(r.curve.handles[2].v).toBeCloseTo(0.5, 2);
    expect(at(r.table.frames[0], 0.25)).toBeCloseTo(0.5, 2);
    r.editor.press(r.at(h.x, 0.5));
    r.editor.move(r.at(h.x, -1));
    r.editor.release();
    expect(r.curve.handles[2].v).toBe(0);
  });
});

describe('rebasing when the frames change outside the tool', () => {
  it('after an undo, the next drag starts from the undone frame instead of writing the old bend back', () => {
    const r = rig([flat(n)], 'curve');
    r.editor.syncCurve();
    bendHandle(r, 2, 0.5); // a bend around 0.25
    r.table.undo();
    expect(r.editor.syncCurve()).toBe(true);
    expect(r.curve.handles).toEqual(defaultHandles('bend', null));
    bendHandle(r, 6, 0.5); // a bend around 0.75
    const frame = r.table.frames[0];
    expect(at(frame, 0.25)).toBe(0);
    expect(at(frame, 0.75)).toBeCloseTo(0.5, 2);
  });

  it('keeps a pencil stroke made between two curve drags', () => {
    const r = rig([flat(n)], 'curve');
    r.editor.syncCurve();
    bendHandle(r, 2, 0.5);
    r.editor.tool = 'pencil';
    r.editor.press(r.at(0.7, -0.5));
    r.editor.move(r.at(0.8, -0.5));
    r.editor.release();
    r.editor.tool = 'curve';
    bendHandle(r, 2, 0.25); // pressed without syncing first: the press rebases
    const frame = r.table.frames[0];
    expect(at(frame, 0.75)).toBeCloseTo(-0.5, 2);
    expect(at(frame, 0.25)).toBeCloseTo(0.75, 2); // the first bend stays, the new one adds to it
  });
});

describe('requests and double-clicks', () => {
  it('a template applies to every target at once as one undo step', () => {
    const r = rig([flat(n), flat(n, 0.5)], 'curve');
    r.table.selectAll();
    const hump = curveTemplates.find((t) => t.id === 'hump')!;
    r.curve.applyTemplate(hump);
    r.editor.serveCurveRequest();
    expect(r.curve.request).toBeNull();
    expect(r.curve.handles).toHaveLength(12);
    expect(at(r.table.frames[0], 0.5)).toBeCloseTo(0.5, 5);
    expect(at(r.table.frames[1], 0.5)).toBeCloseTo(1, 5);
    expect(r.table.frames[1]).toEqual(applyCurve(flat(n, 0.5), 'bend', r.curve.handles, null));
    expect(undoSteps(r.table)).toBe(1);
  });

  it('a double-click removes a handle and reshapes the frames as one step, but keeps two', () => {
    const r = rig([flat(n)], 'curve');
    r.editor.syncCurve();
    bendHandle(r, 2, 0.5);
    const h = r.curve.handles[2];
    r.editor.doubleClick(r.at(h.x, 0.5));
    expect(r.curve.handles).toHaveLength(7);
    expect(at(r.table.frames[0], 0.25)).toBeCloseTo(0, 6);
    expect(undoSteps(r.table)).toBe(2);
    r.curve.handles = r.curve.handles.slice(0, 2);
    r.editor.doubleClick(r.at(0, 0));
    expect(r.curve.handles).toHaveLength(2);
  });
});

describe('limits', () => {
  it('dragging a limit handle re-clips the frames as they were at the press', () => {
    const r = rig([wave(n, 1, 1)], 'view');
    r.bounds.enableLimits(1);
    const handle = r.bounds.upper[2]; // x 0.25, v 1
    r.editor.press(r.at(handle.x, 1));
    r.editor.move(r.at(handle.x, 0.2));
    r.frame();
    expect(at(r.table.frames[0], 0.25)).toBeCloseTo(0.2, 2);
    r.editor.move(r.at(handle.x, 0.9));
    r.frame();
    r.editor.release();
    expect(at(r.table.frames[0], 0.25)).toBeCloseTo(0.9, 2);
    expect(undoSteps(r.table)).toBe(1);
  });

  it('a press on a limit line adds a handle there', () => {
    const r = rig([flat(n)], 'pencil');
    r.bounds.enableLimits(1);
    r.editor.press(r.at(0.3, -1));
    r.editor.release();
    expect(r.bounds.lower).toHaveLength(9);
    expect(r.table.frames[0]).toEqual(flat(n)); // no drawing
  });

  it('crossed limits still clip between them', () => {
    const r = rig([wave(n, 1, 1)]);
    r.bounds.upper = r.bounds.upper.map((h) => ({ ...h, v: -0.25 }));
    r.bounds.lower = r.bounds.lower.map((h) => ({ ...h, v: 0.25 }));
    r.bounds.limitOn = true;
    r.editor.clipTargets();
    const frame = r.table.frames[0];
    expect(Math.max(...frame)).toBeCloseTo(0.25, 6);
    expect(Math.min(...frame)).toBeCloseTo(-0.25, 6);
    expect(undoSteps(r.table)).toBe(1);
  });

  it('a limit template clips through the clamp request; a second clip changes nothing and adds no step', () => {
    const r = rig([wave(n, 1, 1)]);
    r.bounds.applyLimitTemplate(limitTemplates.find((t) => t.id === 'squeeze')!);
    expect(r.bounds.clampRequest).toBe(1);
    r.editor.clipTargets();
    r.editor.clipTargets();
    expect(Math.max(...r.table.frames[0])).toBeCloseTo(0.5, 6);
    expect(undoSteps(r.table)).toBe(1);
  });
});
