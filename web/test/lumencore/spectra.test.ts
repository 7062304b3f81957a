// Spectra, band-limiting, resampling and mip levels through the module.
import { beforeAll, describe, expect, it } from 'vitest';
import {
  applyAttr,
  bandlimitFrame,
  blendFrames,
  frameFromSpectrum,
  frameMagnitudes,
  framePhases,
  init,
  interpolateFrames,
  mipLength,
  mipmaps,
  propagate,
  resampleTable,
  spectralSnapshots,
  wasmMemoryBytes,
} from '$lib/lumencore';
import { f32, mean, sine } from './helpers';

beforeAll(async () => {
  await init();
});

describe('wasmMemoryBytes', () => {
  it('counts whole 64 KiB pages, at least the 17 the module starts with', () => {
    const bytes = wasmMemoryBytes();
    expect(bytes % 65536).toBe(0);
    expect(bytes).toBeGreaterThanOrEqual(17 * 65536);
    mipmaps(new Float32Array(4096), 12);
    expect(wasmMemoryBytes()).toBeGreaterThanOrEqual(bytes); // it never shrinks
  });
});

describe('mip levels', () => {
  it.each([
    [2048, [2048, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 8]],
    [600, [600, 512, 256, 128, 64, 32, 16, 8, 8]],
    [256, [256, 256, 128, 64, 32, 16, 8, 8]],
    [4, [8, 8]],
  ])('mipLength(%i, k)', (n, lengths) => {
    expect(lengths.map((_, k) => mipLength(n, k))).toEqual(lengths);
  });

  it('mipmaps holds the levels back to back', () => {
    const frame = sine(2048, 3, 2048);
    expect(mipmaps(frame, 0)).toHaveLength(0);
    const set = mipmaps(frame, 11);
    expect(set).toHaveLength(6144);
    // Level 0 is the frame after a transform round trip.
    for (let i = 0; i < 2048; i += 97) expect(set[i]).toBeCloseTo(frame[i], 5);
    expect(mipmaps(new Float32Array(0), 5)).toHaveLength(0);
  });
});

describe('harmonics', () => {
  it('bandlimitFrame keeps harmonics 0..H', () => {
    const frame = f32([0.5, 1, -0.25, 0.75, 0, 0.1, 0.3, -0.6]);
    const flat = bandlimitFrame(frame, 0);
    for (const v of flat) expect(v).toBeCloseTo(mean(frame), 6);
    const kept = bandlimitFrame(frame, 4);
    frame.forEach((v, i) => expect(kept[i]).toBeCloseTo(v, 6));
  });

  it.each([
    ['empty', [], []],
    ['one sample', [0.5], []],
    ['two samples', [-0.5, -0.25], [0.375]],
  ])('frameMagnitudes of %s', (_name, frame, want) => {
    expect(Array.from(frameMagnitudes(f32(frame)))).toEqual(want.map((v) => Math.fround(v)));
  });

  it('frameFromSpectrum builds cosines with phases; a missing phase is a sine', () => {
    const zeros = frameFromSpectrum(f32([]), f32([]), 4);
    expect(zeros).toHaveLength(4);
    expect(zeros.every((v) => v === 0)).toBe(true);
    for (const v of frameFromSpectrum(f32([0.3]), f32([]), 6)) expect(v).toBeCloseTo(0.3, 6);
    const s = frameFromSpectrum(f32([0, 1]), f32([]), 16);
    const want = sine(16, 1, 16);
    s.forEach((v, i) => expect(v).toBeCloseTo(want[i], 5));
  });

  it('a negative mean comes back positive', () => {
    const frame = sine(32, 2, 32, 0.4, 0.5).map((v) => v - 0.25);
    const rebuilt = frameFromSpectrum(frameMagnitudes(frame), framePhases(frame), 32);
    expect(mean(rebuilt)).toBeCloseTo(0.25, 5);
  });
});

describe('resampleTable', () => {
  it('resamples every frame', () => {
    expect(resampleTable(new Float32Array(1800), 600, 512)).toHaveLength(1536);
  });

  it.each([
    [new Float32Array(16), 0, 512, 'invalid argument: frame size must be > 0'],
    [new Float32Array(1000), 300, 512, 'invalid argument: 1000 samples is not a whole number of 300-sample frames'],
    [new Float32Array(16), 16, 0, 'invalid argument: new frame size must be > 0'],
    [new Float32Array(4096), 16, 0xffffffff, 'invalid argument: result of 256 x 4294967295 samples is too large'],
  ])('refuses %#', (samples, size, next, message) => {
    const before = wasmMemoryBytes();
    expect(() => resampleTable(samples, size, next)).toThrow(new Error(message));
    expect(wasmMemoryBytes()).toBe(before);
  });

  it('refuses oversized mip chains and spectra instead of building them', () => {
    const before = wasmMemoryBytes();
    expect(() => mipmaps(new Float32Array(8), 1e9)).toThrow(new Error('invalid argument: too many mip levels'));
    expect(() => frameFromSpectrum(f32([1]), f32([]), 0xffffffff)).toThrow(
      new Error('invalid argument: frame of 4294967295 samples is too long'),
    );
    expect(wasmMemoryBytes()).toBe(before);
  });
});

describe('frames too long to transform', () => {
  // Array-likes of a given length: refused before anything is copied.
  const long = (length: number) => ({ length }) as unknown as Float32Array;
  const tooLong = (n: number) => `invalid argument: frame of ${n} samples is too long`;
  const over = 2 ** 20 + 1;
  it.each([
    ['bandlimitFrame', () => bandlimitFrame(long(over), 4), tooLong(over)],
    ['frameMagnitudes', () => frameMagnitudes(long(over)), tooLong(over)],
    ['framePhases', () => framePhases(long(over)), tooLong(over)],
    ['mipmaps', () => mipmaps(long(over), 1), tooLong(over)],
    ['a spectral interpolation', () => interpolateFrames(long(over), long(over), 1, true), tooLong(over)],
    ['frameFromSpectrum', () => frameFromSpectrum(f32([1]), f32([]), over), tooLong(over)],
    ['resampleTable to a long frame', () => resampleTable(new Float32Array(16), 16, over), tooLong(over)],
    ['a spectral blend', () => blendFrames(new Float32Array(0), 2 ** 21, new Float32Array(0), true), tooLong(2 ** 21)],
    [
      'a frameless blend',
      () => blendFrames(new Float32Array(0), 0xffffffff, new Float32Array(0), false),
      'invalid argument: result of 1 x 4294967295 samples is too large',
    ],
    // Fold and Drive transform eight times the frame.
    ['applyAttr', () => applyAttr(long(2 ** 17 + 1), 4, 0.5), tooLong(2 ** 17 + 1)],
    ['propagate', () => propagate(long(2 ** 17 + 1), 1, 1, 1, 4, 1, -1, 0, -1, 0, false, false, 0), tooLong(2 ** 17 + 1)],
  ])('%s refuses them without growing memory', (_name, call, message) => {
    const before = wasmMemoryBytes();
    expect(call).toThrow(new Error(message));
    expect(wasmMemoryBytes()).toBe(before);
  });

  it('refuses a window beyond the limit, and the module keeps working', () => {
    expect(() => spectralSnapshots(new Float32Array(2 ** 21), 44100, 1, 64, 100, over, 10)).toThrow(
      new Error('invalid argument: window of 2097152 samples is too long'),
    );
    // The library's own checks come first.
    expect(() => applyAttr(long(2 ** 17 + 1), 16, 0.5)).toThrow(new Error('unknown attribute'));
    expect(() => interpolateFrames(long(over), f32([1]), 1, true)).toThrow(new Error('frames must share a length'));
    expect(applyAttr(sine(2 ** 17, 1, 2 ** 17), 4, 0.5)).toHaveLength(2 ** 17);
    expect(mipmaps(sine(2 ** 20, 3, 2 ** 20), 1)).toHaveLength(2 ** 20);
  });
});
