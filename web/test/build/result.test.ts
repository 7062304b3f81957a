import { beforeAll, describe, expect, it } from 'vitest';
import { makeShape } from '$lib/build/shapes';
import { clampClassicCount, computeBuild, requestedCount, tooManyFrames, type BuildRequest } from '$lib/build/result';
import { defaultBuildSettings, type BuildSettings } from '$lib/build/settings';
import { harmonicCount, seedWarning } from '$lib/build/seedWarning';
import { keyedOf, loadLibrary, wave } from '../support/tables';

beforeAll(loadLibrary);

const request = (over: Partial<BuildSettings>, rest: Partial<BuildRequest> = {}): BuildRequest => ({
  settings: { ...defaultBuildSettings(), ...over },
  classic: false,
  classicCount: 64,
  seedFrame: makeShape('saw', 256),
  frameSize: 256,
  ...rest,
});

describe('the build result', () => {
  it.each([
    [{ dims: 3, cols: 16, rows: 16, layers: 8 }, 2048],
    [{ dims: 2, cols: 32, rows: 33 }, 1056],
  ] as const)('%o (%i frames) shows "Tables can hold 1–1024 frames."', (over, count) => {
    const r = request(over);
    expect(requestedCount(r)).toBe(count);
    expect(computeBuild(r)).toEqual({ result: null, error: tooManyFrames });
    expect(tooManyFrames).toBe('Tables can hold 1–1024 frames.');
  });

  it('a volume of exactly 1024 frames builds', () => {
    const outcome = computeBuild(request({ dims: 3, cols: 16, rows: 16, layers: 4, xAttr: -1, yAttr: -1, zAttr: 0 }));
    expect(outcome.error).toBeNull();
    expect(outcome.result?.frames).toHaveLength(1024);
    expect(outcome.result?.layers).toBe(4);
  });

  it('only the counting axes size the table', () => {
    expect(requestedCount(request({ dims: 1, cols: 48, rows: 32, layers: 16 }))).toBe(48);
    expect(requestedCount(request({ dims: 2, cols: 4, rows: 3, layers: 16 }))).toBe(12);
  });

  it('the focused-frame seed on an empty table gives the seed error', () => {
    expect(computeBuild(request({ seed: 'selected' }, { seedFrame: null }))).toEqual({
      result: null,
      error: 'Select a frame to use as the seed.',
    });
  });

  it('the classic form of 5 frames is just the five shapes, all keyed; the count stays within 5 … 256', () => {
    const outcome = computeBuild(request({}, { classic: true, classicCount: 2 }));
    expect(outcome.result?.frames).toHaveLength(5);
    expect(outcome.result?.keys).toEqual([true, true, true, true, true]);
    expect(clampClassicCount(999)).toBe(256);
    expect(clampClassicCount(Number.NaN)).toBe(5);
    const big = computeBuild(request({}, { classic: true, classicCount: 64 }));
    expect(keyedOf(big.result!.keys!)).toEqual([0, 16, 32, 47, 63]);
  });
});

describe('the seed warning', () => {
  let sine: Float32Array;
  beforeAll(() => {
    sine = makeShape('sine', 256);
  });
  const warn = (over: Partial<BuildSettings>, frame?: Float32Array, classic = false) =>
    seedWarning({ ...defaultBuildSettings(), ...over }, classic, harmonicCount(frame ?? sine));

  it('counts the harmonics above 2% of the largest', () => {
    expect(harmonicCount(sine)).toBe(1);
    // 1/k² for odd k: 1, 1/9, 1/25 and 1/49 are above 2%, 1/81 is not.
    expect(harmonicCount(makeShape('triangle', 256))).toBe(4);
    const two = wave(256, 1).map((v, i) => v + 0.5 * Math.sin((2 * Math.PI * 5 * i) / 256));
    expect(harmonicCount(two)).toBe(2);
  });

  it('a sine seed with only Brightness on X warns; Drive on Y hides it', () => {
    expect(warn({ dims: 1, xAttr: 0 })).toBe(
      'This seed has a single harmonic, so filters, phase and formant can only remove or shift it. Try a saw or square seed, or put Drive, Fold, Sync or Crush on another axis to add harmonics.',
    );
    expect(warn({ dims: 2, xAttr: 0, yAttr: 5 })).toBeNull();
  });

  it('two harmonics are "very few"; more say nothing', () => {
    const two = wave(256, 1).map((v, i) => v + 0.5 * Math.sin((2 * Math.PI * 3 * i) / 256));
    expect(warn({ dims: 1, xAttr: 13 }, two)).toMatch(/^This seed has very few harmonics, so/);
    expect(warn({ dims: 1, xAttr: 0 }, makeShape('saw', 256))).toBeNull();
  });

  it('says nothing in the classic form, with a basic-waveform axis, or without a removing attribute', () => {
    expect(warn({ dims: 1, xAttr: 0 }, undefined, true)).toBeNull();
    expect(warn({ dims: 2, xAttr: -2, yAttr: 0 })).toBeNull();
    expect(warn({ dims: 1, xAttr: -1, yAttr: 0, zAttr: 0 })).toBeNull();
    // Y and Z do not count in 1-D: their adding attributes do not hide the warning.
    expect(warn({ dims: 1, xAttr: 10, yAttr: 5, zAttr: 4 })).not.toBeNull();
  });
});
