// Slicing and cycle analysis through the module.
import { beforeAll, describe, expect, it } from 'vitest';
import { detectPeriod, extractCycles, frameMagnitudes, init, sliceFixed, spectralSnapshots, wasmMemoryBytes } from '$lib/lumencore';
import { frameOf, sine } from './helpers';

beforeAll(async () => {
  await init();
});

const tone = sine(44100, 441, 44100);

describe('sliceFixed', () => {
  it('keeps the whole frames at the start', () => {
    const audio = Float32Array.from({ length: 5000 }, (_, i) => i);
    const r = sliceFixed(audio, 2048);
    expect(r).toHaveLength(4096);
    expect(r[4095]).toBe(4095);
  });

  it.each([
    [2000, 2048, 'invalid argument: audio is shorter than one 2048-sample frame'],
    [0, 16, 'invalid argument: audio is shorter than one 16-sample frame'],
    [100, 0, 'invalid argument: frame size must be > 0'],
  ])('refuses %i samples in %i-sample frames', (length, size, message) => {
    expect(() => sliceFixed(new Float32Array(length), size)).toThrow(new Error(message));
  });
});

describe('detectPeriod', () => {
  it.each([
    [20, 2000],
    [50, 100000], // maxHz above half the rate still searches from lag 2
  ])('finds about 100 samples for 441 Hz with limits %i..%i', (minHz, maxHz) => {
    const p = detectPeriod(tone, 44100, minHz, maxHz);
    expect(p).toBeTypeOf('number');
    expect(p!).toBeCloseTo(100, 1);
  });

  it.each([
    ['silence', new Float32Array(44100), 20],
    ['too short', tone.slice(0, 8821), 20],
    ['minHz near 0', tone, 1e-30],
    ['minHz 0', tone, 0],
    ['negative minHz', tone, -5],
    ['empty', new Float32Array(0), 20],
  ])('%s gives undefined', (_name, audio, minHz) => {
    expect(detectPeriod(audio, 44100, minHz, 2000)).toBeUndefined();
  });
});

describe('extractCycles', () => {
  it('snapped cycles start at a rising zero crossing', () => {
    const audio = sine(44100, 441, 44100, 1);
    const r = extractCycles(audio, 100, 4, 256, true);
    expect(r).toHaveLength(1024);
    for (let c = 0; c < 4; c++) {
      const f = frameOf(r, c, 256);
      expect(f[0]).toBeCloseTo(0, 2);
      expect(f[10]).toBeGreaterThan(f[0]);
    }
  });

  it('a single unsnapped cycle starts at sample 1', () => {
    const ramp = Float32Array.from({ length: 1000 }, (_, i) => i);
    const r = extractCycles(ramp, 100, 1, 50, false);
    expect(r[0]).toBeCloseTo(1, 3);
    expect(r[49]).toBeCloseTo(99, 3);
  });

  it.each([
    [1.5, 1, 64, 'invalid argument: period, frame count and frame size must be positive'],
    [NaN, 1, 64, 'invalid argument: period, frame count and frame size must be positive'],
    [100, 0, 64, 'invalid argument: period, frame count and frame size must be positive'],
    [44098, 1, 64, 'invalid argument: audio is shorter than one cycle'],
    [100, 0xffffffff, 4096, 'invalid argument: result of 4294967295 x 4096 samples is too large'],
  ])('refuses period %d, count %i, frame size %i', (period, count, size, message) => {
    const before = wasmMemoryBytes();
    expect(() => extractCycles(tone, period, count, size, true)).toThrow(new Error(message));
    expect(wasmMemoryBytes()).toBe(before);
  });
});

describe('spectralSnapshots', () => {
  it('rebuilds frames from the magnitudes at the pitch’s harmonics', () => {
    const pitch = (44100 * 8) / 1024; // exactly bin 8 of a 1024-point window
    const r = spectralSnapshots(sine(4096, pitch, 44100), 44100, 2, 256, pitch, 1000, 200);
    expect(r).toHaveLength(512);
    const amps = frameMagnitudes(frameOf(r, 1, 256));
    expect(amps[1]).toBeCloseTo(256, 0);
    expect(amps[2]).toBeLessThan(1);
  });

  it('harmonics above half the sample rate are 0', () => {
    const r = spectralSnapshots(sine(2048, 5000, 44100), 44100, 1, 64, 10000, 2048, 100);
    const amps = frameMagnitudes(r);
    for (let h = 3; h < amps.length; h++) expect(amps[h]).toBeCloseTo(0, 2);
  });

  it.each([
    [1000, 15, 1, 'invalid argument: frame count, frame size, pitch and window must be positive'],
    [1000, 1000, 1, 'invalid argument: audio is shorter than the 1024-sample window'],
    [1000, 0xffffffff, 1, 'invalid argument: audio is shorter than the 4294967296-sample window'],
    [4096, 512, 0, 'invalid argument: frame count, frame size, pitch and window must be positive'],
    [4096, 512, 0xffffffff, 'invalid argument: result of 4294967295 x 64 samples is too large'],
  ])('refuses %i samples with window %i and count %i', (length, window, count, message) => {
    expect(() => spectralSnapshots(new Float32Array(length), 44100, count, 64, 100, window, 20)).toThrow(new Error(message));
  });
});
