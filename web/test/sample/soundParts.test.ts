// Finding the audible parts of a recording, joining them, and mapping back.
import { describe, expect, it } from 'vitest';
import { audibleRange, findSoundParts, joinedToSourceIndex, joinSoundParts, rangeIndices, selectRange } from '$lib/sample/soundParts';

const rate = 44100;

/** A 220 Hz tone where `on(t)` holds (t in seconds), silence elsewhere. */
function tone(seconds: number, on: (t: number) => boolean, amplitude = 0.5): Float32Array {
  return Float32Array.from({ length: Math.round(seconds * rate) }, (_, i) =>
    on(i / rate) ? amplitude * Math.sin((2 * Math.PI * 220 * i) / rate) : 0,
  );
}

describe('findSoundParts', () => {
  it('a second of silence in the middle splits a recording in two', () => {
    const samples = tone(2, (t) => t < 0.5 || t >= 1.5);
    expect(findSoundParts(samples, rate)).toEqual([
      { start: 0, end: 22050 },
      { start: 66150, end: 88200 },
    ]);
  });

  it('bridges up to four quiet windows (40 ms) but not five', () => {
    const w = 441;
    const withGap = (windows: number) => {
      const samples = tone(1, () => true);
      samples.fill(0, 20 * w, (20 + windows) * w);
      return findSoundParts(samples, rate).length;
    };
    expect(withGap(4)).toBe(1);
    expect(withGap(5)).toBe(2);
  });

  it('a silent (or nearly silent) recording has no parts', () => {
    expect(findSoundParts(new Float32Array(10000), rate)).toEqual([]);
    expect(findSoundParts(new Float32Array(10000).fill(1e-7), rate)).toEqual([]);
    expect(findSoundParts(new Float32Array(0), rate)).toEqual([]);
  });

  it('quiet parts count relative to the loudest window (−45 dB)', () => {
    const samples = tone(1, () => true, 0.5);
    for (let i = 22050; i < 44100; i++) samples[i] *= 0.001; // −60 dB: silence
    expect(findSoundParts(samples, rate)).toEqual([{ start: 0, end: 22050 }]);
  });

  it('the last window may be short', () => {
    const samples = tone(1, () => true).subarray(0, 1000);
    expect(findSoundParts(samples, rate)).toEqual([{ start: 0, end: 1000 }]);
  });
});

describe('joining parts', () => {
  const samples = tone(2, (t) => t < 0.5 || t >= 1.5);
  const parts = findSoundParts(samples, rate);

  it('copies the parts back to back, each faded over 64 samples at both ends', () => {
    const ones = new Float32Array(samples.length).fill(1);
    const joined = joinSoundParts(ones, parts, 0, ones.length);
    expect(joined.samples).toHaveLength(44100);
    expect(Array.from(joined.samples.subarray(0, 3))).toEqual([0, 1 / 64, 2 / 64]);
    expect(joined.samples[64]).toBe(1);
    expect(joined.samples[22049]).toBe(0);
    expect(joined.samples[22050]).toBe(0);
    expect(joined.samples[22050 - 64]).toBeCloseTo(63 / 64, 6);
    expect(joined.samples[22050 - 65]).toBe(1);
    expect(joined.samples[22050 + 63]).toBeCloseTo(63 / 64, 6);
    expect(joined.samples[44099]).toBe(0);
  });

  it('cuts the parts to the range and copies a single part unchanged', () => {
    const joined = joinSoundParts(samples, parts, 10000, 30000);
    expect(joined.parts).toEqual([{ start: 10000, end: 22050 }]);
    expect(Array.from(joined.samples)).toEqual(Array.from(samples.subarray(10000, 22050)));
  });

  it('short parts fade over half their length', () => {
    const ones = new Float32Array(100).fill(1);
    const joined = joinSoundParts(
      ones,
      [
        { start: 0, end: 10 },
        { start: 50, end: 60 },
      ],
      0,
      100,
    );
    expect(Array.from(joined.samples.subarray(0, 10))).toEqual([0, 0.2, 0.4, 0.6, 0.8, 0.8, 0.6, 0.4, 0.2, 0].map(Math.fround));
  });

  it('maps joined indices back into the recording', () => {
    expect(joinedToSourceIndex(0, parts)).toBe(0);
    expect(joinedToSourceIndex(22049, parts)).toBe(22049);
    expect(joinedToSourceIndex(22050, parts)).toBe(66150);
    expect(joinedToSourceIndex(44099, parts)).toBe(88199);
    expect(joinedToSourceIndex(50000, parts)).toBe(88200);
    expect(joinedToSourceIndex(123, [])).toBe(123);
  });
});

describe('ranges and selections', () => {
  it('the audible range reaches 5 ms past the first and last parts', () => {
    const samples = tone(3, (t) => t >= 1 && t < 2);
    const parts = findSoundParts(samples, rate);
    expect(parts).toEqual([{ start: 44100, end: 88200 }]);
    const range = audibleRange(parts, samples.length, rate);
    expect(range.a * samples.length).toBeCloseTo(44100 - 221, 6);
    expect(range.b * samples.length).toBeCloseTo(88200 + 221, 6);
    expect(audibleRange([], 1000, rate)).toEqual({ a: 0, b: 1 });
    expect(audibleRange([{ start: 0, end: 1000 }], 1000, rate)).toEqual({ a: 0, b: 1 });
  });

  it('a range covers at least one sample', () => {
    expect(rangeIndices({ a: 0.5, b: 0.5 }, 1000)).toEqual({ start: 500, end: 501 });
    expect(rangeIndices({ a: 1, b: 1 }, 1000)).toEqual({ start: 999, end: 1000 });
  });

  it('skipping gaps leaves out the silence and tells how much', () => {
    const samples = tone(2, (t) => t < 0.5 || t >= 1.5);
    const parts = findSoundParts(samples, rate);
    const skipping = selectRange(samples, rate, parts, { a: 0, b: 1 }, true);
    expect(skipping.samples).toHaveLength(44100);
    expect(skipping.skippedSeconds).toBeCloseTo(1, 6);
    const whole = selectRange(samples, rate, parts, { a: 0, b: 1 }, false);
    expect(whole.samples).toHaveLength(88200);
    expect(whole.parts).toEqual([{ start: 0, end: 88200 }]);
    // A range holding no sound is used as it is.
    const quiet = selectRange(samples, rate, parts, { a: 0.3, b: 0.6 }, true);
    expect(quiet.samples).toHaveLength(quiet.end - quiet.start);
    expect(quiet.skippedSeconds).toBe(0);
  });
});
