// Attribute transforms and propagation through the module.
import { beforeAll, describe, expect, it } from 'vitest';
import { ATTRIBUTE_NONE, applyAttr, frameMagnitudes, init, propagate, wasmMemoryBytes } from '$lib/lumencore';
import { concat, f32, frameOf, peak, sameBits, sine } from './helpers';

beforeAll(async () => {
  await init();
});

const seed = concat(sine(64, 1, 64, 0.2, 0.6)).map((v, i) => v + 0.3 * Math.cos((2 * Math.PI * 3 * i) / 64));
const attributes = Array.from({ length: 16 }, (_, i) => i);

describe('applyAttr', () => {
  it.each(attributes)('attribute %i: amount 0 (and NaN) leaves the frame, 5 acts as 1', (attribute) => {
    expect(sameBits(applyAttr(seed, attribute, 0), seed)).toBe(true);
    expect(sameBits(applyAttr(seed, attribute, NaN), seed)).toBe(true);
    expect(sameBits(applyAttr(seed, attribute, 5), applyAttr(seed, attribute, 1))).toBe(true);
    for (const tiny of [f32([0.5]), f32([0.5, -0.5]), new Float32Array(0)]) {
      expect(applyAttr(tiny, attribute, -0.7)).toHaveLength(tiny.length);
    }
  });

  it.each([
    ['brightness +1 multiplies harmonic k by k', 0, 1, [0, 1, 0, 3]],
    ['odd / even +1 removes the odd harmonics', 2, 1, [0, 0, 0, 0]],
    ['comb -1 removes every third harmonic', 15, -1, [0, 0.75, 0, 0]],
  ])('%s', (_name, attribute, amount, gains) => {
    const before = frameMagnitudes(seed);
    const after = frameMagnitudes(applyAttr(seed, attribute, amount));
    gains.forEach((g, k) => expect(after[k]).toBeCloseTo(before[k] * g, 5));
  });

  it('sync at +1 plays the wave eight times; crush at -1 holds blocks of 512', () => {
    const ramp = Float32Array.from({ length: 2048 }, (_, i) => i / 2048 - 0.3);
    const sync = applyAttr(ramp, 6, 1);
    for (let i = 0; i < 2048; i += 37) expect(sync[i]).toBe(ramp[(8 * i) % 2048]);
    const held = applyAttr(ramp, 8, -1);
    for (let i = 0; i < 2048; i += 29) expect(held[i]).toBe(ramp[i - (i % 512)]);
  });

  it('noise at +1 is scaled to the frame’s peak', () => {
    expect(peak(applyAttr(seed, 9, 1))).toBeCloseTo(peak(seed), 5);
  });

  it.each([16, 17, -1, 1e9])('attribute %d is unknown', (attribute) => {
    expect(() => applyAttr(seed, attribute, 0.5)).toThrow(new Error('unknown attribute'));
  });
});

describe('propagate', () => {
  it('sweeps a centered attribute along the columns', () => {
    const r = propagate(seed, 8, 1, 1, 0, 0.8, ATTRIBUTE_NONE, 0, ATTRIBUTE_NONE, 0, true, false, 0);
    expect(r).toHaveLength(8 * 64);
    expect(sameBits(frameOf(r, 0, 64), applyAttr(seed, 0, -0.8))).toBe(true);
    expect(sameBits(frameOf(r, 7, 64), applyAttr(seed, 0, 0.8))).toBe(true);
  });

  it('orders frames (layer x rows + row) x cols + col', () => {
    const r = propagate(seed, 2, 3, 2, ATTRIBUTE_NONE, 0, 0, 1, 8, 1, false, false, 0);
    for (let l = 0; l < 2; l++) {
      const layer = l === 0 ? seed : applyAttr(seed, 8, 1);
      for (let row = 0; row < 3; row++) {
        const want = row === 0 ? layer : applyAttr(layer, 0, row / 2);
        for (let c = 0; c < 2; c++) expect(sameBits(frameOf(r, (l * 3 + row) * 2 + c, 64), want)).toBe(true);
      }
    }
  });

  it('an unknown attribute leaves its axis empty; normalising keeps silence silent', () => {
    const r = propagate(seed, 3, 1, 1, 16, 1, -1, 1, 99, 1, false, false, 0);
    for (let c = 0; c < 3; c++) expect(sameBits(frameOf(r, c, 64), seed)).toBe(true);
    const silent = propagate(new Float32Array(16).fill(0.5), 2, 1, 1, -1, 0, -1, 0, -1, 0, false, true, 0);
    expect(silent.every((v) => v === 0)).toBe(true);
  });

  it.each([
    [new Float32Array(0), 1, 1, 1],
    [seed, 0, 1, 1],
    [seed, 1, 0, 1],
    [seed, 1, 1, 0],
  ])('refuses empty input %#', (frame, cols, rows, layers) => {
    expect(() => propagate(frame, cols, rows, layers, 0, 1, -1, 0, -1, 0, false, false, 0)).toThrow(
      new Error('seed, columns, rows and layers must be non-empty'),
    );
  });

  it('refuses a grid too large to build without growing memory', () => {
    const before = wasmMemoryBytes();
    expect(() => propagate(seed, 0xffffffff, 0xffffffff, 0xffffffff, 0, 1, -1, 0, -1, 0, false, false, 0)).toThrow(
      new Error('invalid argument: result of 18446744073709551615 x 64 samples is too large'),
    );
    expect(wasmMemoryBytes()).toBe(before);
  });
});
