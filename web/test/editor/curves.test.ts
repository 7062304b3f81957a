// Smooth curves through handles, their templates, and handle lists.
import { describe, expect, it } from 'vitest';
import { applyCurve, curveTemplates, defaultHandles, sampleCurve, smoothCurve, templateHandles } from '$lib/editor/curves';
import { handlePositions, insertHandle, moveHandle, removeHandle, type Handle } from '$lib/editor/handles';

const h = (x: number, v: number): Handle => ({ x, v });

describe('smoothCurve', () => {
  it('gives the fallback without handles and the one value with one handle', () => {
    expect(smoothCurve([], null, 0.7)(0.3)).toBe(0.7);
    expect(smoothCurve([h(0.5, -2)], null, 0)(0.9)).toBe(-2);
  });

  it('passes through the handles with smoothstep in between', () => {
    const c = smoothCurve([h(0.2, 0), h(0.6, 1)], { a: 0.1, b: 0.9 }, 0);
    expect(c(0.2)).toBe(0);
    expect(c(0.6)).toBe(1);
    expect(c(0.4)).toBeCloseTo(0.5, 12);
    expect(c(0.3)).toBeCloseTo(0.25 * 0.25 * (3 - 0.5), 12);
  });

  it('with a region is flat before the first handle and after the last', () => {
    const c = smoothCurve([h(0.2, 0.3), h(0.6, 1)], { a: 0.1, b: 0.9 }, 0);
    expect(c(0.05)).toBe(0.3);
    expect(c(0.95)).toBe(1);
  });

  it('without a region wraps around the cycle between the last handle and the first', () => {
    const c = smoothCurve([h(0.25, 1), h(0.75, -1)], null, 0);
    // Half-way from 0.75 to 1.25 lies at 1.0 ≡ 0: the mid value on both sides of the wrap.
    expect(c(0)).toBeCloseTo(0, 12);
    expect(c(0.999999)).toBeCloseTo(0, 4);
    expect(c(0.875)).toBeCloseTo(-0.6875, 12); // smoothstep a quarter of the way
    expect(c(0.125)).toBeCloseTo(0.6875, 12);
    // A flat curve with a region would not wrap.
    expect(smoothCurve([h(0.25, 1), h(0.75, -1)], { a: 0, b: 0.9999 }, 0)(0)).toBe(1);
  });

  it('takes the left value where two handles share a position', () => {
    expect(smoothCurve([h(0.5, 2), h(0.5, 3), h(0.8, 3)], { a: 0, b: 1 }, 0)(0.5)).toBe(3);
    expect(smoothCurve([h(0.2, 2), h(0.2 + 1e-10, 3)], { a: 0, b: 1 }, 0)(0.2)).toBe(2);
  });

  it('is sampled per sample phase exactly as it is evaluated', () => {
    const handles = [h(0.1, 0.2), h(0.35, -0.4), h(0.5, 0.9), h(0.9, 0)];
    for (const region of [null, { a: 0.05, b: 0.95 }]) {
      const c = smoothCurve(handles, region, 0);
      const s = sampleCurve(handles, region, 0, 256);
      for (let i = 0; i < 256; i++) expect(s[i]).toBe(Math.fround(c(i / 256)));
    }
  });
});

describe('applyCurve', () => {
  const frame = Float32Array.from({ length: 8 }, (_, i) => i / 8);

  it('bends by adding the curve and envelopes by multiplying, only inside the region', () => {
    const handles = [h(0, 0.5), h(0.5, 0.5)];
    const region = { a: 0.25, b: 0.5 };
    expect(Array.from(applyCurve(frame, 'bend', handles, region))).toEqual([0, 0.125, 0.75, 0.875, 1, 0.625, 0.75, 0.875]);
    expect(Array.from(applyCurve(frame, 'envelope', handles, region))).toEqual([0, 0.125, 0.125, 0.1875, 0.25, 0.625, 0.75, 0.875]);
  });

  it('leaves the frame it was given alone', () => {
    const copy = frame.slice();
    applyCurve(frame, 'bend', [h(0, 1), h(0.5, 1)], null);
    expect(frame).toEqual(copy);
  });
});

describe('templates and defaults', () => {
  it('put 9 handles across a region or 12 around the cycle, from f of the position', () => {
    const hump = curveTemplates.find((t) => t.id === 'hump')!;
    const across = templateHandles(hump, { a: 0.2, b: 0.6 });
    expect(across.map((x) => x.x)).toEqual(handlePositions(9, { a: 0.2, b: 0.6 }));
    expect(across[0]).toEqual({ x: 0.2, v: 0 });
    expect(across[4].v).toBeCloseTo(0.5, 12);
    expect(across[8].x).toBeCloseTo(0.6, 12);
    const around = templateHandles(hump, null);
    expect(around).toHaveLength(12);
    expect(around[11].x).toBeCloseTo(11 / 12, 12);
    expect(around[6].v).toBeCloseTo(0.5, 12);
  });

  it('default to 5 flat handles across a region or 8 around the cycle', () => {
    expect(defaultHandles('bend', null)).toEqual(handlePositions(8, null).map((x) => ({ x, v: 0 })));
    expect(defaultHandles('envelope', { a: 0.1, b: 0.5 }).map((x) => x.v)).toEqual([1, 1, 1, 1, 1]);
  });

  it('give every envelope template values within 0 … 1 and every bend template a zero-mean-ish push', () => {
    for (const t of curveTemplates) {
      const vs = [0, 0.25, 0.5, 0.75, 1].map(t.f);
      if (t.mode === 'envelope') expect(vs.every((v) => v >= 0 && v <= 1)).toBe(true);
      else expect(Math.max(...vs.map(Math.abs))).toBeLessThanOrEqual(0.5);
    }
  });
});

describe('handle lists', () => {
  const even = handlePositions(4, null).map((x) => h(x, 0));

  it('insert a handle in order, moved on past a crowded position', () => {
    const at = insertHandle(even, 0.251, 1)!;
    expect(at.index).toBe(2);
    expect(at.handles[2].x).toBeCloseTo(0.253, 9);
    expect(at.handles.map((x) => x.x)).toEqual([...at.handles.map((x) => x.x)].sort((a, b) => a - b));
  });

  it('never loop at the top of the cycle: a crowded top looks below the point instead', () => {
    const top = [h(0, 0), h(0.5, 0), h(0.9995, 0)];
    const at = insertHandle(top, 0.9999, 1)!;
    expect(at.handles).toHaveLength(4);
    expect(at.handles[3].x).toBe(0.9995);
    expect(at.handles[2].x).toBeLessThanOrEqual(0.9995 - 0.002 + 1e-9);
    // A range with no free place left gives null.
    expect(insertHandle([h(0.1, 0), h(0.102, 0)], 0.101, 1, 0.1, 0.102)).toBeNull();
  });

  it('move a handle no closer than the gap to its neighbours and within the range', () => {
    expect(moveHandle(even, 1, 0.9, 3)[1]).toEqual({ x: 0.498, v: 3 });
    expect(moveHandle(even, 0, -1, 0, 0.1, 0.9)[0].x).toBe(0.1);
    expect(moveHandle(even, 3, 2, 0)[3].x).toBe(0.9999);
  });

  it('refuse to remove a handle from a list of two', () => {
    expect(removeHandle([h(0, 0), h(0.5, 0)], 0)).toBeNull();
    expect(removeHandle(even, 1)!.map((x) => x.x)).toEqual([0, 0.5, 0.75]);
  });
});
