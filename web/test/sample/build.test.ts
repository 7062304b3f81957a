// Frames from a selection: each method, the layout over the axes, and the treatments.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameMagnitudes, init } from '$lib/lumencore';
import {
  buildSampleFrames,
  fileFrames,
  fileGridCells,
  methodFrames,
  singleCycleFrames,
  sliceFrames,
  type LayoutInput,
  type SnapshotInput,
} from '$lib/sample/build';
import { findSoundParts, joinSoundParts } from '$lib/sample/soundParts';
import { darkenFrame, driveFrame, fadeLoopEnds, keptHarmonics, normalizeCentered } from '$lib/sample/treatment';
import { noise, peakOf, rate, saw, sine } from './signals';

beforeAll(async () => {
  await init();
});

const snapshotInput = (samples: Float32Array, overrides: Partial<SnapshotInput> = {}): SnapshotInput => ({
  samples,
  rate,
  pitch: 110,
  frameSize: 2048,
  zeroCross: true,
  window: 4096,
  maxHarmonics: 256,
  sliceMs: 20,
  ...overrides,
});

const layout = (overrides: Partial<LayoutInput> = {}): LayoutInput => ({
  method: 'cycles',
  dims: 1,
  axes: [{ role: 'time', count: 64 }],
  methodAxis: ['cycles', 'spectral'],
  darkest: 0.6,
  mostDrive: 0.6,
  normalize: false,
  ...overrides,
});

/** Frames that say which method and snapshot they are: every sample is method × 1000 + index. */
const labelled = (method: string, count: number) => {
  const code = { cycles: 1, spectral: 2, slices: 3 }[method]!;
  return Array.from({ length: count }, (_, i) => new Float32Array(8).fill(code * 1000 + i));
};

describe('methods', () => {
  it('pitched cycles are single periods of the sound', () => {
    const hz = 220.5; // 200 samples per cycle
    const frames = methodFrames('cycles', snapshotInput(saw(44100, hz), { pitch: hz }), 8);
    expect(frames).toHaveLength(8);
    // Each frame holds one cycle: the fundamental is harmonic 1, starting at a rising zero crossing.
    for (const frame of frames) {
      const mags = frameMagnitudes(frame);
      expect(mags[1]).toBeGreaterThan(mags[2] * 1.8);
      expect(Math.abs(frame[0])).toBeLessThan(0.01);
    }
  });

  it('spectral snapshots come out at the level of the sound, not the transform’s raw magnitudes', () => {
    // 40 bins of a 4096-point window: exactly on a bin.
    const hz = (40 * rate) / 4096;
    for (const amplitude of [1, 0.25]) {
      const frames = methodFrames('spectral', snapshotInput(sine(20000, hz, amplitude), { pitch: hz }), 3);
      for (const frame of frames) expect(peakOf(frame)).toBeCloseTo(amplitude, 2);
    }
    const wide = methodFrames('spectral', snapshotInput(sine(40000, hz, 0.5), { pitch: hz, window: 16384 }), 1);
    expect(peakOf(wide[0])).toBeCloseTo(0.5, 2);
  });

  it('raw slices stretch grains of the slice length into looping frames', () => {
    const samples = Float32Array.from({ length: 10000 }, (_, i) => i / 10000);
    const frames = sliceFrames(snapshotInput(samples, { sliceMs: 10, frameSize: 256 }), 3);
    const g = 441;
    // Grain r starts at round((L − g) × r / (count − 1)); its ramp is read linearly.
    expect(frames[1][128]).toBeCloseTo((Math.round((10000 - g) / 2) + (128 / 256) * (g - 1)) / 10000, 3);
    for (const frame of frames) expect(frame[0]).toBeCloseTo(frame[255], 2);
    expect(() => sliceFrames(snapshotInput(samples.subarray(0, 400), { sliceMs: 10 }), 3)).toThrow(
      'The selection is shorter than one slice.',
    );
  });

  it('the pitched methods need a pitch', () => {
    const input = snapshotInput(saw(20000, 110), { pitch: 0 });
    expect(() => methodFrames('cycles', input, 4)).toThrow('Enter the pitch of the audio.');
    expect(() => methodFrames('spectral', input, 4)).toThrow('Enter a fundamental frequency.');
  });
});

describe('layout', () => {
  it('two Time axes and a Method axis make a volume: cycles in the first layer, spectral in the second', () => {
    const result = buildSampleFrames(
      layout({
        dims: 3,
        axes: [
          { role: 'time', count: 64 },
          { role: 'time', count: 8 },
          { role: 'method', count: 2 },
        ],
      }),
      labelled,
    );
    expect([result.frames.length, result.cols, result.rows, result.layers]).toEqual([1024, 64, 8, 2]);
    expect(result.frames[0][0]).toBe(1000);
    expect(result.frames[64 * 3 + 5][0]).toBe(1000 + 64 * 3 + 5);
    expect(result.frames[512][0]).toBe(2000);
    expect(result.frames[1023][0]).toBe(2511);
  });

  it('the Method axis follows the ticked methods in their fixed order', () => {
    const result = buildSampleFrames(
      layout({
        dims: 2,
        axes: [
          { role: 'time', count: 2 },
          { role: 'method', count: 2 },
        ],
        methodAxis: ['slices', 'cycles'],
      }),
      labelled,
    );
    expect(result.frames.map((f) => f[0])).toEqual([1000, 1001, 3000, 3001]);
    expect(() =>
      buildSampleFrames(
        layout({
          dims: 2,
          axes: [
            { role: 'time', count: 2 },
            { role: 'method', count: 1 },
          ],
          methodAxis: [],
        }),
        labelled,
      ),
    ).toThrow('Choose at least one method for the Method axis.');
  });

  it('a Brightness axis shares each column’s snapshot and darkens down the rows', () => {
    const base = Float32Array.from({ length: 2048 }, (_, i) => (2 * i) / 2048 - 1); // every harmonic
    const result = buildSampleFrames(
      layout({
        dims: 2,
        axes: [
          { role: 'time', count: 4 },
          { role: 'brightness', count: 3 },
        ],
      }),
      (_, n) => Array.from({ length: n }, () => base),
    );
    expect([result.cols, result.rows]).toEqual([4, 3]);
    expect(Array.from(result.frames[3])).toEqual(Array.from(base));
    expect(result.frames[0]).not.toBe(base);
    const [bright, middle, dark] = [0, 4, 8].map((i) => frameMagnitudes(result.frames[i]));
    // The last row keeps 2^(−0.6 × 9) of the 1024 harmonics (24), the middle one 2^(−2.7) (158).
    expect([keptHarmonics(2048, 0.6 * 9), keptHarmonics(2048, 0.6 * 9 * 0.5)]).toEqual([24, 158]);
    expect(bright[30]).toBeGreaterThan(0.01);
    expect(dark[24]).toBeCloseTo(bright[24], 4);
    expect(dark[30]).toBeLessThan(1e-4);
    expect(middle[100]).toBeCloseTo(bright[100], 4);
    expect(middle[200]).toBeLessThan(1e-4);
  });

  it('too many frames are refused before any work', () => {
    let calls = 0;
    const count = (m: string, n: number) => {
      calls += 1;
      return labelled(m, n);
    };
    expect(() =>
      buildSampleFrames(
        layout({
          dims: 3,
          axes: [
            { role: 'time', count: 32 },
            { role: 'time', count: 32 },
            { role: 'time', count: 2 },
          ],
        }),
        count,
      ),
    ).toThrow('That makes 2048 frames; use fewer steps (at most 1024).');
    expect(calls).toBe(0);
  });

  it('each method is computed once for all the cells', () => {
    const calls: string[] = [];
    buildSampleFrames(
      layout({
        dims: 3,
        axes: [
          { role: 'time', count: 4 },
          { role: 'drive', count: 3 },
          { role: 'method', count: 2 },
        ],
      }),
      (m, n) => {
        calls.push(`${m}×${n}`);
        return labelled(m, n);
      },
    );
    expect(calls).toEqual(['cycles×4', 'spectral×4']);
  });
});

describe('one cycle and back-to-back frames', () => {
  it('the whole selection becomes one frame, up to 65,536 samples', () => {
    const cycle = sine(600, rate / 600);
    const { frames } = singleCycleFrames(cycle, 2048, true);
    expect(frames).toHaveLength(1);
    expect(frames[0][512]).toBeCloseTo(1, 3);
    expect(() => singleCycleFrames(new Float32Array(65537), 2048, true)).toThrow(
      'The selection is too long to be one cycle — narrow it, or pick another method.',
    );
  });

  /** Eight 2048-sample frames, each a constant level, with frames 3 and 4 silent. */
  const wavetable = () => {
    const samples = new Float32Array(8 * 2048);
    for (let k = 0; k < 8; k++) if (k !== 3 && k !== 4) samples.fill(0.1 * (k + 1), k * 2048, (k + 1) * 2048);
    return samples;
  };

  it('frames stay on the file’s own grid when silent gaps are left out', () => {
    const samples = wavetable();
    const parts = findSoundParts(samples, rate);
    expect(parts).toHaveLength(2);
    const result = fileFrames(samples, 2048, 2048, 0, samples.length, parts, false);
    expect(result.frames.map((f) => Math.fround(f[0]))).toEqual([1, 2, 3, 6, 7, 8].map((k) => Math.fround(0.1 * k)));
    // Every frame is exactly a frame of the file, unfaded.
    for (const frame of result.frames) expect(new Set(frame).size).toBe(1);
    // Joining the parts would have shifted and faded them.
    const joined = joinSoundParts(samples, parts, 0, samples.length).samples;
    expect(joined[0]).toBe(0);
  });

  it('a range that does not start on the grid still takes whole frames of the file', () => {
    const samples = wavetable();
    expect(fileGridCells(samples.length, 2048, 3000, 9000, null)).toEqual([1, 2, 3, 4]);
    expect(fileGridCells(samples.length, 2048, 3000, 9000, [{ start: 0, end: 6144 }])).toEqual([1, 2]);
    const result = fileFrames(samples, 2048, 512, 3000, 9000, null, false);
    expect(result.frames).toHaveLength(4);
    expect(result.frames[0][100]).toBeCloseTo(0.2, 5);
  });

  it('refuses a file shorter than one frame, and more than 1024 frames', () => {
    expect(() => fileFrames(new Float32Array(1000), 2048, 2048, 0, 1000, null, true)).toThrow(
      'invalid argument: audio is shorter than one 2048-sample frame',
    );
    expect(() => fileFrames(noise(1025 * 256), 256, 2048, 0, 1025 * 256, null, true)).toThrow(
      'That makes 1025 frames — try a larger frame size.',
    );
  });
});

describe('treatments', () => {
  it('normalizing centres and scales to a peak of 1, and leaves near-silence alone', () => {
    expect(Array.from(normalizeCentered(Float32Array.from([1, 2, 3])))).toEqual([-1, 0, 1]);
    expect(Array.from(normalizeCentered(Float32Array.from([0.5, 0.50005])))).toEqual([0.5, 0.50005].map(Math.fround));
  });

  it('loop ends meet in the middle', () => {
    const frame = Float32Array.from({ length: 100 }, (_, i) => i / 99);
    fadeLoopEnds(frame);
    expect(frame[0]).toBeCloseTo(0.5, 6);
    expect(frame[99]).toBeCloseTo(0.5, 6);
    expect(frame[4]).toBeCloseTo(4 / 99, 6); // n = 4: only the outer four samples move
    expect(frame[3]).toBeCloseTo(3 / 99 + 0.5 * (1 - 3 / 4) ** 2, 6);
  });

  it('drive saturates toward a square, keeping the peak', () => {
    const frame = sine(256, rate / 256);
    const driven = driveFrame(frame, 1, 0.6);
    expect(peakOf(driven)).toBeCloseTo(1, 5);
    expect(driven[32]).toBeGreaterThan(0.99);
    expect(driveFrame(frame, 0, 0.6)).toBe(frame);
    expect(darkenFrame(frame, 0, 0.6)).toBe(frame);
  });
});
