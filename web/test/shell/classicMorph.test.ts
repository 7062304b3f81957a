import { beforeAll, describe, expect, it } from 'vitest';
import { classicKeyPositions, classicMorph } from '$lib/build/classicMorph';
import { makeShape } from '$lib/build/shapes';
import { frameMagnitudes } from '$lib/lumencore';
import { keyedOf, loadLibrary } from '../support/tables';

beforeAll(loadLibrary);

const peak = (f: Float32Array) => f.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

describe('basic shapes', () => {
  it.each([
    ['sine', [1]],
    ['square', [1, 0, 1 / 3, 0, 1 / 5]],
    ['saw', [1, 1 / 2, 1 / 3, 1 / 4]],
    ['triangle', [1, 0, 1 / 9, 0, 1 / 25]],
  ] as const)('%s has its harmonic series and peak 1', (shape, series) => {
    const frame = makeShape(shape, 256);
    expect(frame.length).toBe(256);
    expect(peak(frame)).toBeCloseTo(1, 5);
    const mags = frameMagnitudes(frame);
    const first = mags[1];
    series.forEach((ratio, k) => expect(mags[k + 1] / first).toBeCloseTo(ratio, 2));
  });

  it('a sine starts at zero and rises (phase −π/2 of a cosine)', () => {
    const sine = makeShape('sine', 64);
    expect(sine[0]).toBeCloseTo(0, 5);
    expect(sine[16]).toBeCloseTo(1, 4);
  });

  it('noise has no mean and peak 1', () => {
    const noise = makeShape('noise', 512);
    expect(peak(noise)).toBeCloseTo(1, 5);
    expect(Math.abs(noise.reduce((s, v) => s + v, 0) / 512)).toBeLessThan(1e-5);
  });
});

describe('classic morph', () => {
  it('puts the five shapes at 0, 16, 32, 47 and 63 of 64 frames and marks them', () => {
    expect(classicKeyPositions(64)).toEqual([0, 16, 32, 47, 63]);
    const morph = classicMorph(2048, 64);
    expect(morph.frames).toHaveLength(64);
    expect(morph.rows).toBe(1);
    expect(morph.frames.every((f) => f.length === 2048)).toBe(true);
    expect(keyedOf(morph.keys)).toEqual([0, 16, 32, 47, 63]);
    expect(Array.from(morph.frames[32])).toEqual(Array.from(makeShape('saw', 2048)));
    // Between the sine and the triangle the third harmonic grows.
    const third = (i: number) => frameMagnitudes(morph.frames[i])[3];
    expect(third(4)).toBeGreaterThan(third(0));
    expect(third(12)).toBeGreaterThan(third(4));
  });

  it('of 5 frames is just the five shapes, all keyed', () => {
    const morph = classicMorph(256, 5);
    expect(morph.keys).toEqual([true, true, true, true, true]);
    expect(Array.from(morph.frames[4])).toEqual(Array.from(makeShape('pulse', 256)));
  });

  it('refuses fewer than 5 frames', () => {
    expect(() => classicMorph(256, 4)).toThrow('at least 5 frames');
  });
});
