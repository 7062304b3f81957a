// The Sample dialog's analysis: selection, pitch, markers, the meta line and the result.
import { beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { fallbackPitch, initialSampleSettings, SampleAnalyzer, snapshotMarkers, type SampleSettings } from '$lib/sample/analysis';
import { metaLine, openLogLine } from '$lib/sample/meta';
import { findSoundParts, selectRange } from '$lib/sample/soundParts';
import { afterSilence, noise, rate, saw } from './signals';

beforeAll(async () => {
  await init();
});

function open(samples: Float32Array) {
  const source = { name: 'rec', sampleRate: rate, samples };
  const parts = findSoundParts(samples, rate);
  const settings = initialSampleSettings(source, parts, 2048);
  return { source, parts, settings, analyzer: new SampleAnalyzer(source, parts) };
}

const meta = (length: number, a: ReturnType<SampleAnalyzer['analyze']>, settings: SampleSettings) =>
  metaLine(length, rate, a.selection, settings.method === 'single' || settings.method === 'frames' ? null : a.snapshots);

describe('the meta line', () => {
  it('reports a second of leading silence once the range takes it in', () => {
    const samples = afterSilence(saw(2 * rate, 110), 1);
    const { settings, analyzer } = open(samples);
    // Opening trims the range to 5 ms before the sound: nothing worth mentioning is skipped.
    const first = analyzer.analyze(settings);
    expect(meta(samples.length, first, settings)).toBe('132,300 samples · 44100 Hz · 3.00s · using 0.99–3.00s · 64 snapshots');
    // The whole file with silent gaps skipped.
    const whole = analyzer.analyze({ ...settings, range: { a: 0, b: 1 } });
    expect(meta(samples.length, whole, settings)).toBe(
      '132,300 samples · 44100 Hz · 3.00s · using 0.00–3.00s (skipping 1.00s of silence) · 64 snapshots',
    );
    expect(meta(samples.length, analyzer.analyze({ ...settings, range: { a: 0, b: 1 }, skipGaps: false }), settings)).toBe(
      '132,300 samples · 44100 Hz · 3.00s · using 0.00–3.00s · 64 snapshots',
    );
  });

  it('has no snapshot count for one cycle or back-to-back frames', () => {
    const selection = selectRange(new Float32Array(4096), rate, [], { a: 0, b: 1 }, true);
    expect(metaLine(4096, rate, selection, null)).toBe('4,096 samples · 44100 Hz · 0.09s · using 0.00–0.09s');
    expect(metaLine(4096, rate, selection, 1)).toBe('4,096 samples · 44100 Hz · 0.09s · using 0.00–0.09s · 1 snapshot');
  });

  it('logs the opening', () => {
    expect(openLogLine('Voice', 88200, 'cycles', 3.4, 41.6)).toBe(
      'Sample dialog “Voice” (88200 samples, mode cycles): silence scan 3 ms, open 42 ms',
    );
  });
});

describe('snapshot markers', () => {
  it('spread over the joined selection and land on sound in the recording', () => {
    const samples = new Float32Array(4000);
    const parts = [
      { start: 1000, end: 2000 },
      { start: 3000, end: 4000 },
    ];
    samples.fill(0.5, 1000, 2000);
    samples.fill(0.5, 3000, 4000);
    const selection = selectRange(samples, rate, parts, { a: 0, b: 1 }, true);
    expect(snapshotMarkers(selection, 4000, 3).map((m) => m * 4000)).toEqual([1000, 3000, 3999]);
    expect(snapshotMarkers(selection, 4000, 1).map((m) => m * 4000)).toEqual([3000]);
  });
});

describe('analysis', () => {
  it('uses 110 Hz when no pitch is heard and none was entered', () => {
    const { settings, analyzer } = open(noise(200000));
    const a = analyzer.analyze({ ...settings, method: 'cycles', userPitch: null });
    expect(a.detectedPitch).toBeUndefined();
    expect(a.pitch).toBe(fallbackPitch);
    expect(a.result.frames).toHaveLength(64);
    expect(analyzer.analyze({ ...settings, method: 'cycles', userPitch: 220 }).pitch).toBe(220);
    expect(analyzer.analyze({ ...settings, method: 'cycles', userPitch: -5 }).result.error).toBe('Enter the pitch of the audio.');
  });

  it('a pitched recording gives 64 normalized cycles by default', () => {
    const { settings, analyzer } = open(saw(5 * rate, 220));
    expect(settings.method).toBe('cycles');
    const a = analyzer.analyze(settings);
    expect(a.detectedPitch).toBeCloseTo(220, 0);
    expect([a.result.frames.length, a.result.rows, a.result.layers, a.result.error]).toEqual([64, 1, 1, null]);
    for (const frame of a.result.frames) expect(Math.max(...frame.map(Math.abs))).toBeCloseTo(1, 4);
    expect(a.markers).toHaveLength(64);
    expect(a.cellTimes).toEqual(Array.from({ length: 64 }, (_, i) => i));
  });

  it('a layout of 2048 frames is refused, with no markers and no frames', () => {
    const { settings, analyzer } = open(saw(3 * rate, 220));
    const a = analyzer.analyze({
      ...settings,
      dims: 3,
      axes: [
        { role: 'time', count: 32 },
        { role: 'time', count: 32 },
        { role: 'time', count: 2 },
      ],
    });
    expect(a.result).toMatchObject({ frames: [], error: 'That makes 2048 frames; use fewer steps (at most 1024).' });
    expect(a.markers).toEqual([]);
  });

  it('the Method axis takes one step per ticked method', () => {
    const { settings, analyzer } = open(saw(3 * rate, 220));
    const a = analyzer.analyze({
      ...settings,
      dims: 2,
      axes: [
        { role: 'time', count: 8 },
        { role: 'method', count: 2 },
        { role: 'time', count: 8 },
      ],
      methodAxis: ['cycles', 'spectral', 'slices'],
    });
    expect([a.result.cols, a.result.rows, a.result.frames.length]).toEqual([8, 3, 24]);
    expect(a.snapshots).toBe(8);
  });

  it('"Wavetable WAV" takes the file’s own frames, also when silent ones are left out', () => {
    // Eight 2048-sample frames (harmonic k + 1 in frame k); frames 3 and 4 are silent.
    const samples = new Float32Array(8 * 2048);
    for (const k of [0, 1, 2, 5, 6, 7]) {
      for (let i = 0; i < 2048; i++) samples[k * 2048 + i] = 0.5 * Math.sin((2 * Math.PI * (k + 1) * i) / 2048);
    }
    const { settings, analyzer } = open(samples);
    expect([settings.method, settings.fileFrameSize, settings.skipGaps]).toEqual(['frames', 2048, true]);
    const a = analyzer.analyze(settings);
    expect(a.selection.skippedSeconds).toBeGreaterThan(0.08);
    expect(a.result.frames).toHaveLength(6);
    [0, 1, 2, 5, 6, 7].forEach((k, n) => {
      const frame = a.result.frames[n];
      for (let i = 0; i < 2048; i += 97) expect(frame[i]).toBeCloseTo(Math.sin((2 * Math.PI * (k + 1) * i) / 2048), 5);
    });
    // Without skipping, all eight.
    expect(analyzer.analyze({ ...settings, skipGaps: false }).result.frames).toHaveLength(8);
  });

  it('number fields left empty or out of range fall back to what they offer', () => {
    const { settings, analyzer } = open(saw(3 * rate, 220));
    const odd = { ...settings, dims: 1 as const, axes: [{ role: 'time', count: 4 }] };
    for (const [maxHarmonics, sliceMs] of [
      [null, null],
      [0, -5],
      [5000, 1e9],
    ] as const) {
      const spectral = analyzer.analyze({ ...odd, method: 'spectral', maxHarmonics: maxHarmonics as unknown as number });
      expect(spectral.result.frames).toHaveLength(4);
      const slices = analyzer.analyze({ ...odd, method: 'slices', sliceMs: sliceMs as unknown as number });
      expect(slices.result.frames).toHaveLength(4);
    }
  });

  it('a single cycle too long for one frame says so', () => {
    const { settings, analyzer } = open(saw(3 * rate, 220));
    expect(analyzer.analyze({ ...settings, method: 'single' }).result.error).toBe(
      'The selection is too long to be one cycle — narrow it, or pick another method.',
    );
  });
});
