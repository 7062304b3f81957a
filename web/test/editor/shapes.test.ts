// The basic waveforms that fill a frame.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameMagnitudes } from '$lib/lumencore';
import { basicShapes, makeShape } from '$lib/editor/shapes';
import { loadLibrary } from '../support/tables';

beforeAll(loadLibrary);

const n = 2048;
const peak = (f: Float32Array) => f.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
const mean = (f: Float32Array) => f.reduce((s, v) => s + v, 0) / f.length;

describe('makeShape', () => {
  it('a sine starts at 0 and is 1 at sample 512', () => {
    const sine = makeShape('sine', n);
    expect(sine[512]).toBe(1);
    expect(Math.abs(sine[0])).toBeLessThan(1e-6);
    expect(sine[1536]).toBeCloseTo(-1, 6);
  });

  it('a pulse is a quarter of the cycle wide, centred on sample 0, with no mean', () => {
    const pulse = makeShape('pulse', n);
    // Positive over the quarter around sample 0 (its first and last eighth)...
    for (let i = -255; i <= 255; i++) expect(pulse[(i + n) % n], `sample ${i}`).toBeGreaterThan(0);
    // ...and negative over the other three quarters, ringing included.
    for (let i = 260; i <= n - 260; i++) expect(pulse[i], `sample ${i}`).toBeLessThan(0);
    expect(pulse.filter((v) => v > 0).length / n).toBeCloseTo(0.25, 2);
    expect(Math.abs(mean(pulse))).toBeLessThan(1e-4);
  });

  it.each([
    ['saw', [1, 1 / 2, 1 / 3, 1 / 4]],
    ['square', [1, 0, 1 / 3, 0]],
    ['triangle', [1, 0, 1 / 9, 0]],
  ] as const)('a %s has its harmonic levels', (shape, ratios) => {
    const m = frameMagnitudes(makeShape(shape, n));
    for (let k = 1; k <= 4; k++) expect(m[k] / m[1]).toBeCloseTo(ratios[k - 1], 3);
  });

  it('a triangle and a square rise from 0 at the start like a sine', () => {
    for (const shape of ['triangle', 'square'] as const) {
      const f = makeShape(shape, n);
      expect(f[256]).toBeGreaterThan(0.5);
      expect(f[1280]).toBeLessThan(-0.5);
    }
    expect(makeShape('triangle', n)[512]).toBeCloseTo(1, 2);
  });

  it('every shape has peak 1; noise has no mean', () => {
    for (const shape of [...basicShapes, 'noise' as const]) expect(peak(makeShape(shape, n)), shape).toBeCloseTo(1, 6);
    expect(Math.abs(mean(makeShape('noise', n)))).toBeLessThan(1e-6);
  });
});
