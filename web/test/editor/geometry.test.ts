// Pointer mapping, zoom and pan of the frame editor, and the limits with their region edge.
import { describe, expect, it } from 'vitest';
import { gridStep, minSpan, panBy, pointerPhase, pointerValue, sampleAt, wheelWindow, zoomAbout } from '$lib/editor/geometry';
import { applyLimitsWith, clampWith, edgeWidth, levelHandles, limitTemplates, templateLimits, type Bounds } from '$lib/editor/limits';

const box = { width: 228, height: 128, x0: 0.25, x1: 0.75, peak: 2 };

describe('pointer mapping', () => {
  it('maps pixels to phase and value, clamped', () => {
    expect(pointerPhase(box, 14)).toBe(0.25);
    expect(pointerPhase(box, 114)).toBe(0.5);
    expect(pointerPhase({ ...box, x0: 0, x1: 1 }, 1000)).toBe(0.9999);
    expect(pointerValue(box, 64)).toBe(0);
    expect(pointerValue(box, 14)).toBe(2);
    expect(pointerValue(box, -100)).toBe(2);
  });

  it('reads a frame between samples, wrapping at the end', () => {
    const f = new Float32Array([0, 1, 2, 3]);
    expect(sampleAt(f, 0.125)).toBe(0.5);
    expect(sampleAt(f, 0.875)).toBe(1.5); // from 3 back to 0
  });

  it('divides the grid step by 4 while fewer than 3 steps show, down to 1/4096', () => {
    expect(gridStep(1)).toBe(0.25);
    expect(gridStep(0.5)).toBe(0.0625);
    expect(gridStep(1 / 512)).toBe(1 / 4096);
  });
});

describe('zoom and pan', () => {
  it('zooming past 512× stops at a span of 1/512, keeping the pointer’s phase in place', () => {
    let win = { x0: 0, x1: 1 };
    for (let i = 0; i < 50; i++) win = zoomAbout(win, 0.3, 0.5);
    expect(win.x1 - win.x0).toBeCloseTo(minSpan, 12);
    expect(win.x0).toBeLessThan(0.3);
    expect(win.x1).toBeGreaterThan(0.3);
    const once = zoomAbout({ x0: 0, x1: 1 }, 0.4, 0.5);
    expect((0.4 - once.x0) / (once.x1 - once.x0)).toBeCloseTo(0.4, 12);
    expect(zoomAbout({ x0: 0.2, x1: 0.4 }, 0.3, 100)).toEqual({ x0: 0, x1: 1 });
  });

  it('panning stops at either end', () => {
    const left = panBy({ x0: 0.1, x1: 0.3 }, -5);
    expect(left.x0).toBe(0);
    expect(left.x1).toBeCloseTo(0.2, 12);
    const right = panBy({ x0: 0.1, x1: 0.3 }, 5);
    expect(right.x1).toBeCloseTo(1, 12);
  });

  it('a wheel zooms, and with Shift or a sideways turn pans', () => {
    const win = { x0: 0.25, x1: 0.75 };
    const wheel = { deltaX: 0, deltaY: -100, shiftKey: false, ctrlKey: false };
    expect(wheelWindow(win, wheel, 0.5, 200).x1 - 0.25).toBeLessThan(0.5);
    const pan = wheelWindow(win, { ...wheel, deltaY: 100, shiftKey: true }, 0.5, 300);
    expect(pan.x0).toBeCloseTo(0.5, 12); // 100/300 × 1.5 = half a span
    expect(wheelWindow(win, { ...wheel, deltaX: -300, deltaY: 10 }, 0.5, 300).x0).toBe(0);
    const pinch = wheelWindow(win, { ...wheel, ctrlKey: true }, 0.5, 300);
    expect(pinch.x1 - pinch.x0).toBeCloseTo(0.5 * Math.exp(-1), 12);
  });
});

describe('limits', () => {
  const off: Bounds = { region: null, limitOn: false, upper: levelHandles(1), lower: levelHandles(-1) };
  const half: Bounds = { ...off, limitOn: true, ...templateLimits(limitTemplates.find((t) => t.id === 'half')!) };

  it('clamp between the two curves only when on', () => {
    expect(clampWith(off, -0.8, 0.3)).toBe(-0.8);
    expect(clampWith(half, -0.8, 0.3)).toBe(0);
    expect(clampWith(half, 1.5, 0.3)).toBe(1);
  });

  it('follow the template curves', () => {
    const ceiling: Bounds = { ...off, limitOn: true, ...templateLimits(limitTemplates.find((t) => t.id === 'ceiling')!) };
    expect(clampWith(ceiling, 1, 0.5)).toBeCloseTo(0.6, 6);
    expect(clampWith(ceiling, -2, 0.5)).toBe(-1);
  });

  it('confine an edit to the region, with a linear soft edge when asked', () => {
    const n = 1000;
    const base = new Float32Array(n);
    const next = new Float32Array(n).fill(1);
    const bounds: Bounds = { ...off, region: { a: 0.4, b: 0.6 } };
    const hard = applyLimitsWith(bounds, base, next);
    expect(hard[399]).toBe(0);
    expect(hard[400]).toBe(1);
    expect(hard[600]).toBe(1);
    expect(hard[601]).toBe(0);
    const e = edgeWidth(n) * n; // 15 samples
    expect(e).toBe(15);
    const soft = applyLimitsWith(bounds, base, next, true);
    expect(soft[400 - 5]).toBeCloseTo(1 - 5 / 15, 5);
    expect(soft[600 + 10]).toBeCloseTo(1 - 10 / 15, 5);
    expect(soft[400 - 16]).toBe(0);
    expect(edgeWidth(256) * 256).toBe(4);
  });

  it('without a region give simply the clipped edit', () => {
    const next = Float32Array.from([-1, -0.5, 0.5, 1]);
    expect(Array.from(applyLimitsWith(half, new Float32Array(4), next))).toEqual([0, 0, 0.5, 1]);
  });
});
