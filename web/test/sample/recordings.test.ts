// Real recordings made by programs nobody here wrote: a sawtooth gliding an
// octave (sox) and a spoken word (espeak-ng), imported as files and sliced by
// the Sample dialog's analysis into frames that each hold one period.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { importFile, type SampleSource } from '$lib/import';
import { initialSampleSettings, SampleAnalyzer, type SampleSettings } from '$lib/sample/analysis';
import { findSoundParts } from '$lib/sample/soundParts';

const dir = mkdtempSync(join(tmpdir(), 'lumentide-recordings-'));

beforeAll(async () => {
  await init();
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

async function recording(name: string, make: (path: string) => void): Promise<SampleSource> {
  const path = join(dir, name);
  make(path);
  const result = await importFile(new Uint8Array(readFileSync(path)), name);
  if (!('samples' in result)) throw new Error(`${name} did not import as a recording`);
  return result;
}

function openAnalysis(source: SampleSource) {
  const parts = findSoundParts(source.samples, source.sampleRate);
  return { settings: initialSampleSettings(source, parts, 2048), analyzer: new SampleAnalyzer(source, parts) };
}

/** Pearson correlation of two equally long sequences. */
function correlation(a: ArrayLike<number>, b: ArrayLike<number>): number {
  const n = a.length;
  let ma = 0;
  let mb = 0;
  for (let i = 0; i < n; i++) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < n; i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return ab / Math.sqrt(aa * bb);
}

/** The period (in samples) with the strongest normalized autocorrelation between `lo` and `hi` samples. */
function autocorrelationPeriod(x: Float32Array, lo: number, hi: number): number {
  let best = lo;
  let bestScore = -Infinity;
  for (let lag = lo; lag <= hi; lag++) {
    const score = correlation(x.subarray(0, x.length - lag), x.subarray(lag));
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

/**
 * How well the recording's next period repeats a frame: the frame, brought to the period's
 * length, is placed where it matches the selection best, and compared with what follows.
 */
function nextPeriodMatch(frame: Float32Array, audio: Float32Array, period: number): number {
  const m = Math.round(period);
  const cycle = Float32Array.from({ length: m }, (_, i) => {
    const x = (i / m) * frame.length;
    const i0 = Math.floor(x);
    const t = x - i0;
    return frame[i0] * (1 - t) + frame[(i0 + 1) % frame.length] * t;
  });
  let best = -Infinity;
  let at = 0;
  for (let j = 0; j + 2 * m <= audio.length; j++) {
    const c = correlation(cycle, audio.subarray(j, j + m));
    if (c > best) [best, at] = [c, j];
  }
  return correlation(cycle, audio.subarray(at + m, at + 2 * m));
}

describe('a sawtooth gliding from 220 to 440 Hz (sox)', () => {
  it('is sliced into single periods of the pitch heard where the snapshots are', async () => {
    const source = await recording('glide.wav', (path) =>
      execFileSync('sox', ['-D', '-n', '-r', '44100', '-b', '16', path, 'synth', '3', 'sawtooth', '220-440', 'vol', '0.5']),
    );
    const rate = source.sampleRate;
    expect([rate, source.samples.length]).toEqual([44100, 132300]);
    const { settings, analyzer } = openAnalysis(source);
    expect(settings.method).toBe('cycles');
    const whole = analyzer.analyze(settings);
    const middle = source.samples.subarray(66150 - 2000, 66150 + 2000);
    expect(Math.abs(rate / whole.detectedPitch! / autocorrelationPeriod(middle, 88, 221) - 1)).toBeLessThan(0.01);
    expect(whole.result.frames).toHaveLength(64);

    // One cycle of a rising saw, starting at its rising zero crossing, is a ramp from 0 that drops half-way.
    const ideal = Float32Array.from({ length: 2048 }, (_, k) => ((k / 2048 + 0.5) % 1) * 2 - 1);
    for (const t of [0.5, 1.5, 2.5]) {
      const from = Math.round((t - 0.12) * rate);
      const to = Math.round((t + 0.12) * rate);
      // The period heard there, found by plain autocorrelation (between 200 and 500 Hz).
      const expected = autocorrelationPeriod(source.samples.subarray(from + 3000, to - 3000), 88, 221);
      const range = { a: from / source.samples.length, b: to / source.samples.length };
      const narrow: SampleSettings = { ...settings, range, axes: [{ role: 'time', count: 8 }, ...settings.axes.slice(1)] };
      const a = analyzer.analyze(narrow);
      expect(Math.abs(rate / a.pitch / expected - 1)).toBeLessThan(0.01);
      expect(a.result.frames).toHaveLength(8);
      // The pitch moves ±3 % across the range: the frames at its middle hold one period most exactly.
      for (const frame of a.result.frames.slice(3, 5)) expect(correlation(frame, ideal)).toBeGreaterThan(0.97);
      for (const frame of a.result.frames) expect(correlation(frame, ideal)).toBeGreaterThan(0.85);
      // With a pitch 10 % off, the frames no longer hold one period.
      const wrong = analyzer.analyze({ ...narrow, userPitch: a.pitch * 1.1 });
      expect(correlation(wrong.result.frames[4], ideal)).toBeLessThan(0.9);
    }
  });
});

describe('a spoken word (espeak-ng)', () => {
  it('its loudest vowel is sliced into frames of one voice period', async () => {
    const source = await recording('word.wav', (path) => execFileSync('espeak-ng', ['-w', path, 'hello']));
    const rate = source.sampleRate;
    const { settings, analyzer } = openAnalysis(source);

    // The loudest 210 ms of the word in which a pitch is heard (the pitch search needs about 200 ms),
    // as a user would narrow the range until the dialog reports a detected pitch.
    const span = Math.round(rate * 0.21);
    let loudest = 0;
    let at = -1;
    for (let s = 0; s + span <= source.samples.length; s += Math.round(rate * 0.025)) {
      const piece = source.samples.subarray(s, s + span);
      const energy = piece.reduce((sum, v) => sum + v * v, 0);
      if (
        energy > loudest &&
        analyzer.analyze({ ...settings, range: { a: s / source.samples.length, b: (s + span) / source.samples.length } }).detectedPitch
      ) {
        [loudest, at] = [energy, s];
      }
    }
    expect(at).toBeGreaterThanOrEqual(0);
    const vowel = source.samples.subarray(at + Math.round(span / 4), at + Math.round((span * 3) / 4));
    // The voice's period found by plain autocorrelation, between 60 and 400 Hz.
    const expected = autocorrelationPeriod(vowel, Math.floor(rate / 400), Math.ceil(rate / 60));

    const range = { a: at / source.samples.length, b: (at + span) / source.samples.length };
    const cuts: SampleSettings = { ...settings, method: 'cycles', range, axes: [{ role: 'time', count: 8 }, ...settings.axes.slice(1)] };
    const a = analyzer.analyze(cuts);
    expect(a.detectedPitch).toBeDefined();
    const period = rate / a.pitch;
    expect(Math.abs(period / expected - 1)).toBeLessThan(0.03);
    expect(a.result.frames).toHaveLength(8);
    // The voice glides, so one period fits only where the voice holds it: find the longest stretch
    // whose local period (autocorrelation over two periods) stays within 1.5 % of the one found,
    // narrow the range to it and enter the pitch (too short a range for the pitch search itself).
    const step = 55;
    const steady: number[] = [];
    for (let j = 0; j + 3 * period < source.samples.length; j += step) {
      const local = autocorrelationPeriod(
        source.samples.subarray(j, j + Math.round(2.6 * period)),
        Math.round(period * 0.8),
        Math.round(period * 1.2),
      );
      steady.push(Math.abs(local / period - 1) < 0.015 ? 1 : 0);
    }
    let runStart = 0;
    let best = { from: 0, length: 0 };
    steady.forEach((ok, k) => {
      if (!ok) runStart = k + 1;
      else if (k + 1 - runStart > best.length) best = { from: runStart, length: k + 1 - runStart };
    });
    const from = best.from * step;
    const to = (best.from + best.length) * step + Math.round(2 * period);
    expect(to - from).toBeGreaterThan(rate * 0.05);
    const held: SampleSettings = { ...cuts, range: { a: from / source.samples.length, b: to / source.samples.length }, userPitch: a.pitch };
    const stretch = source.samples.subarray(from, to);
    // Each frame is one period of the voice: wherever in the stretch it matches best, the period
    // after that place matches it too. With a pitch 10 % off it does not.
    const right = analyzer.analyze(held).result.frames.map((f) => nextPeriodMatch(f, stretch, period));
    const wrong = analyzer
      .analyze({ ...held, userPitch: a.pitch * 1.1 })
      .result.frames.map((f) => nextPeriodMatch(f, stretch, period / 1.1));
    expect(right).toHaveLength(8);
    for (const match of right) expect(match).toBeGreaterThan(0.5);
    expect(right.reduce((sum, v) => sum + v, 0) / right.length).toBeGreaterThan(0.8);
    for (const match of wrong) expect(match).toBeLessThan(0.3);
    // The same vowel read as spectral snapshots at that fundamental: frames of full level, one period each.
    const spectral = analyzer.analyze({ ...cuts, method: 'spectral', window: 1024, normalize: false });
    expect(spectral.result.error).toBeNull();
    const peak = Math.max(...spectral.result.frames[4].map(Math.abs));
    expect(peak).toBeGreaterThan(0.05);
    expect(peak).toBeLessThan(2);
  });
});
