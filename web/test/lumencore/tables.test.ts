// Interpolation, blending and clean-up through the module.
import { beforeAll, describe, expect, it } from 'vitest';
import {
  alignZeroCrossings,
  blendFrames,
  framePhases,
  init,
  interpolateAt,
  interpolateFrames,
  normalize,
  removeDc,
  wasmMemoryBytes,
} from '$lib/lumencore';
import { concat, f32, frameOf, mean, sameBits, sine } from './helpers';

beforeAll(async () => {
  await init();
});

const a = sine(32, 1, 32, 0.3, 0.8).map((v) => v + 0.1);
const b = sine(32, 2, 32, 1.1, 0.4).map((v) => v - 0.3);
const c = sine(32, 3, 32, -0.5, 0.6);

describe('interpolation', () => {
  it('interpolateFrames gives the frames strictly between, at i / (count + 1)', () => {
    for (const spectral of [false, true]) {
      const three = interpolateFrames(a, b, 3, spectral);
      expect(three).toHaveLength(96);
      const at = interpolateAt(a, b, f32([0.25, 0.5, 0.75]), spectral);
      expect(sameBits(three, at)).toBe(true);
      expect(interpolateFrames(a, b, 0, spectral)).toHaveLength(0);
      // The ends are the frames themselves.
      const ends = interpolateAt(a, b, f32([0, 1]), spectral);
      expect(sameBits(frameOf(ends, 0, 32), a)).toBe(true);
      expect(sameBits(frameOf(ends, 1, 32), b)).toBe(true);
    }
    const half = interpolateAt(a, b, f32([0.5]), false);
    half.forEach((v, i) => expect(v).toBeCloseTo((a[i] + b[i]) / 2, 6));
  });

  it('a spectral morph turns the phase the short way and keeps the signed mean', () => {
    const p = sine(64, 3, 64, 0.9 * Math.PI + Math.PI / 2);
    const q = sine(64, 3, 64, -0.9 * Math.PI + Math.PI / 2);
    const mid = interpolateAt(p, q, f32([0.5]), true);
    expect(Math.abs(framePhases(mid)[3])).toBeCloseTo(Math.PI, 3);
    const low = sine(32, 1, 32, 0, 0.3).map((v) => v - 0.2);
    const lower = sine(32, 2, 32, 0, 0.3).map((v) => v - 0.4);
    expect(mean(interpolateAt(low, lower, f32([0.5]), true))).toBeCloseTo(-0.3, 5);
  });

  it.each([() => interpolateFrames(a, new Float32Array(16), 2, true), () => interpolateAt(a, new Float32Array(0), f32([0.5]), false)])(
    'frames of different lengths throw the plain message %#',
    (call) => {
      expect(call).toThrow(new Error('frames must share a length'));
    },
  );

  it('spectral morphs of one-sample frames are linear', () => {
    expect(Array.from(interpolateFrames(f32([0.25]), f32([0.75]), 1, true))).toEqual([0.5]);
  });
});

describe('blendFrames', () => {
  const table = concat(a, b, c);
  it.each([
    ['2, 0, 0 copies the first frame', [2, 0, 0], true, () => a],
    ['1, -1, 1 lands on the third frame', [1, -1, 1], false, () => c],
    ['1, -1, 1 spectral lands on the third frame', [1, -1, 1], true, () => c],
    ['1, 1 on two frames morphs half-way', [1, 0, 1], false, () => interpolateAt(a, c, f32([0.5]), false)],
    ['all zero is silence', [0, 0, 0], true, () => new Float32Array(32)],
  ])('%s', (_name, weights, spectral, want) => {
    expect(sameBits(blendFrames(table, 32, f32(weights), spectral), want())).toBe(true);
  });

  it('three frames blend linearly, and cancelling weights share among the kept frames', () => {
    const r = blendFrames(table, 32, f32([1, 2, 1]), false);
    r.forEach((v, i) => expect(v).toBeCloseTo(0.25 * a[i] + 0.5 * b[i] + 0.25 * c[i], 6));
    const four = concat(
      new Float32Array(4).fill(0.3),
      new Float32Array(4).fill(0.6),
      new Float32Array(4).fill(0.9),
      new Float32Array(4).fill(-5),
    );
    for (const spectral of [false, true]) {
      for (const v of blendFrames(four, 4, f32([1, 1, 1, -3]), spectral)) expect(v).toBeCloseTo(0.6, 5);
    }
  });

  it.each([
    [32, [1, 1], 'need one weight per frame'],
    [0, [1], 'invalid argument: frame size must be > 0'],
    [30, [1, 1, 1], 'invalid argument: 96 samples is not a whole number of 30-sample frames'],
  ])('refuses frame size %i with %j', (size, weights, message) => {
    expect(() => blendFrames(table, size, f32(weights), false)).toThrow(new Error(message));
  });
});

describe('clean-up', () => {
  it('alignZeroCrossings rotates each frame to its nearest rising crossing', () => {
    const s = sine(64, 1, 64);
    const quarter = concat(s.subarray(16), s.subarray(0, 16));
    const positive = new Float32Array(64).fill(0.5);
    expect(sameBits(alignZeroCrossings(concat(s, quarter, positive), 64), concat(s, s, positive))).toBe(true);
  });

  it('normalize scales the peak; silence stays as it is', () => {
    expect(Array.from(normalize(f32([0.5, -0.25, 0.1, 0.2]), 2, false, 1))).toEqual([1, -0.5, 0.2, 0.4].map(Math.fround));
    expect(Array.from(normalize(f32([0.5, -0.25, 0.1, 0.2]), 2, true, 1))).toEqual([1, -0.5, 0.5, 1]);
    expect(Array.from(normalize(f32([0, 0, 0, 0]), 4, false, 1))).toEqual([0, 0, 0, 0]);
  });

  it('removeDc subtracts each frame’s mean', () => {
    expect(Array.from(removeDc(f32([0.3, 0.3, 0.3, 1, -1, 0]), 3))).toEqual([0, 0, 0, 1, -1, 0]);
  });

  it.each([
    () => alignZeroCrossings(new Float32Array(10), 0),
    () => normalize(new Float32Array(10), 0, true, 1),
    () => removeDc(new Float32Array(10), 0),
  ])('clean-up refuses a frame size of 0 %#', (call) => {
    expect(call).toThrow(new Error('invalid argument: frame size must be > 0'));
  });

  it('refuses oversized interpolations without growing memory', () => {
    const frame = new Float32Array(4096);
    const before = wasmMemoryBytes();
    expect(() => interpolateFrames(frame, frame, 0xffffffff, true)).toThrow(
      new Error('invalid argument: result of 4294967295 x 4096 samples is too large'),
    );
    expect(wasmMemoryBytes()).toBe(before);
  });
});
