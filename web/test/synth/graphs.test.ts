// The envelope and filter graphs: axes, handles, drags, keys and texts; the
// harmonic bars and the filtered frame, with the real library module.
import { beforeAll, describe, expect, it } from 'vitest';
import {
  dragHandle,
  envelopeKey,
  envHandleTitle,
  envLayout,
  envTimeText,
  envValueTexts,
  liveMeterHeight,
  segmentWidth,
} from '$lib/synth/envelope';
import {
  cutoffModulation,
  dbAtY,
  dragFilter,
  filteredSpectrum,
  filterHandleTitle,
  filterKey,
  freqAtX,
  freqText,
  handlePoint,
  harmonicBars,
  levelDb,
  liveCutoff,
  noteHz,
  resonanceAtY,
  response,
  responsePath,
  xOfFreq,
  yOfDb,
} from '$lib/synth/filter';
import { frameFromSpectrum, frameMagnitudes, framePhases, init } from '$lib/lumencore';
import { defaultSettings } from '$lib/synth/settings';
import type { Adsr, Filter } from '$lib/synth/types';

const adsr: Adsr = { a: 0.005, d: 0.2, s: 0.8, r: 0.25 };
const width = 240;
const b = (240 - 26) / 3.6;

describe('envelope graph', () => {
  it.each<[string, number, number]>([
    ['attack at its maximum, one segment right of the start', 4, 8 + b],
    ['attack below its range, at the start', 0.0005, 8],
    ['attack at its minimum', 0.001, 8],
    ['attack of 63 ms, half way on the log axis', 0.001 * Math.sqrt(4000), 8 + b / 2],
  ])('%s', (_name, a, x) => {
    expect(envLayout({ ...adsr, a }, width).xa).toBeCloseTo(x, 9);
  });

  it('places decay, sustain and release on their own log axes after the attack', () => {
    const long = envLayout({ a: 4, d: 6, s: 0.5, r: 8 }, width);
    expect(long.xd).toBeCloseTo(8 + 2 * b, 9);
    expect(long.xs).toBeCloseTo(8 + 2.6 * b, 9);
    expect(long.xr).toBeCloseTo(8 + 3.6 * b, 9);
    expect(long.xr).toBeCloseTo(width - 18, 9);
    expect(long.ys).toBe(38);
    const short = envLayout({ a: 0.001, d: 0.005, s: 1, r: 0.005 }, width);
    expect([short.xa, short.xd, short.xs, short.xr, short.ys]).toEqual([8, 8, 8 + 0.6 * b, 8 + 0.6 * b, 8]);
    expect(short.handles.s).toEqual({ x: 8 + 0.3 * b, y: 8 });
    expect(envLayout(adsr, 30).b).toBe(10);
    expect(segmentWidth(400)).toBeCloseTo(374 / 3.6, 12);
  });

  it('sets a time from its handle within its segment, and the sustain from the height', () => {
    const layout = envLayout(adsr, width);
    expect(dragHandle(adsr, 'a', 8 + b, 100, layout)).toEqual({ ...adsr, a: 4 });
    expect(dragHandle(adsr, 'a', -50, 100, layout).a).toBeCloseTo(0.001, 12);
    expect(dragHandle(adsr, 'r', layout.xs + 2 * b, 0, layout).r).toBeCloseTo(8, 9);
    expect(dragHandle(adsr, 's', 999, 200, layout)).toEqual({ ...adsr, s: 0 });
    expect(dragHandle(adsr, 's', 999, -20, layout)).toEqual({ ...adsr, s: 1 });
    const decay = dragHandle(adsr, 'd', layout.xa + b / 2, 38, layout);
    expect(decay.d).toBeCloseTo(0.005 * Math.sqrt(1200), 9);
    expect(decay.s).toBe(0.5);
  });

  it.each<[string, 'a' | 'd' | 's' | 'r', string, boolean, Partial<Adsr> | null]>([
    ['right on the attack: 0.03 of its log range', 'a', 'ArrowRight', false, { a: 0.005 * Math.pow(4000, 0.03) }],
    ['Shift+left on the release: 0.005', 'r', 'ArrowLeft', true, { r: 0.25 / Math.pow(1600, 0.005) }],
    ['up on the sustain', 's', 'ArrowUp', false, { s: 0.83 }],
    ['Shift+down on the decay lowers the sustain by a hundredth', 'd', 'ArrowDown', true, { s: 0.79 }],
    ['Shift+up on the sustain raises it by a hundredth', 's', 'ArrowUp', true, { s: 0.81 }],
    ['left on the sustain does nothing', 's', 'ArrowLeft', false, null],
    ['up on the attack does nothing', 'a', 'ArrowUp', false, null],
  ])('%s', (_name, handle, key, shift, change) => {
    const next = envelopeKey(adsr, handle, key, shift);
    if (change === null) return expect(next).toBeNull();
    for (const [k, v] of Object.entries(change)) expect(next?.[k as keyof Adsr]).toBeCloseTo(Math.round(v * 1e6) / 1e6, 2);
  });

  it('keys keep times within their ranges and the sustain within 0..1, in hundredths', () => {
    expect(envelopeKey({ ...adsr, a: 4 }, 'a', 'ArrowRight', false)?.a).toBe(4);
    expect(envelopeKey({ ...adsr, s: 0.99 }, 's', 'ArrowUp', false)?.s).toBe(1);
    expect(envelopeKey({ ...adsr, s: 0.01 }, 'd', 'ArrowDown', true)?.s).toBe(0);
  });

  it('writes times, titles and the value row', () => {
    expect([0.005, 0.2, 0.9994, 0.9996, 1.5, 8].map(envTimeText)).toEqual(['5 ms', '200 ms', '999 ms', '1.00 s', '1.50 s', '8.00 s']);
    expect(envValueTexts(adsr)).toEqual({ a: 'A 5 ms', d: 'D 200 ms', s: 'S 80%', r: 'R 250 ms' });
    expect((['a', 'd', 's', 'r'] as const).map((h) => envHandleTitle(h, adsr))).toEqual([
      'Attack 5 ms · drag sideways',
      'Decay 200 ms, sustain 80% · drag',
      'Sustain 80% · drag up and down',
      'Release 250 ms · drag sideways',
    ]);
    expect([liveMeterHeight(0.0005), liveMeterHeight(0.5), liveMeterHeight(1)]).toEqual([0, 30, 60]);
  });
});

const lowpass: Filter = { type: 'lowpass', cutoff: 2000, resonance: 0.2 };

describe('filter graph', () => {
  it('spans 20 Hz to 20 kHz across the plot and +24 dB to -48 dB down to y 84', () => {
    expect(xOfFreq(20, width)).toBe(4);
    expect(xOfFreq(20000, width)).toBeCloseTo(236, 9);
    expect(freqAtX(0, width)).toBe(20);
    expect(freqAtX(500, width)).toBeCloseTo(20000, 6);
    expect(freqAtX(xOfFreq(1000, width), width)).toBeCloseTo(1000, 6);
    expect(yOfDb(-48)).toBe(84);
    expect(dbAtY(yOfDb(24))).toBe(24);
  });

  it('answers the two-pole response of each type', () => {
    const at = (type: Filter['type'], f: number, resonance = 0) => levelDb(response({ type, cutoff: 1000, resonance }, f));
    expect(at('lowpass', 1)).toBeCloseTo(0, 4);
    expect(at('lowpass', 1000)).toBeCloseTo(20 * Math.log10(1 / 2), 9);
    expect(at('lowpass', 1000, 1)).toBeCloseTo(20 * Math.log10(1 / 0.04), 9);
    expect(at('lowpass', 10000)).toBeCloseTo(20 * Math.log10(1 / Math.hypot(99, 20)), 9);
    expect(at('highpass', 100000)).toBeCloseTo(0, 2);
    expect(at('highpass', 100)).toBeCloseTo(20 * Math.log10(0.01 / Math.hypot(0.99, 0.2)), 9);
    expect(at('bandpass', 1000)).toBeCloseTo(0, 9);
    expect(at('off', 1000)).toBe(0);
    expect(levelDb({ re: 0, im: 0 })).toBe(-120);
  });

  it('a drag to +24 dB gives resonance 0.99, to 0 dB 0.51, below -6 dB the level of -6 dB', () => {
    expect(dragFilter(120, yOfDb(24), width).resonance).toBe(0.99);
    expect(dragFilter(120, yOfDb(30), width).resonance).toBe(0.99);
    expect(dragFilter(120, yOfDb(0), width).resonance).toBe(0.51);
    expect(resonanceAtY(yOfDb(-20))).toBe(resonanceAtY(yOfDb(-6)));
    expect(resonanceAtY(yOfDb(-6))).toBe(0);
    expect(dragFilter(xOfFreq(440, width), 40, width).cutoff).toBe(440);
  });

  it('puts the handle at the cutoff and the resonance peak, inside the plot', () => {
    expect(handlePoint({ ...lowpass, resonance: 0.51 }, width).y).toBeCloseTo(yOfDb(20 * Math.log10(1 / (2 - 1.96 * 0.51))), 9);
    expect(handlePoint({ ...lowpass, resonance: 1 }, width).y).toBe(yOfDb(24));
    expect(handlePoint({ ...lowpass, cutoff: 0 }, width).x).toBe(4);
  });

  it.each<[Filter, string, boolean, { cutoff: number; resonance: number } | null]>([
    [{ ...lowpass, cutoff: 15000 }, 'ArrowRight', false, { cutoff: 16837, resonance: 0.2 }],
    [{ ...lowpass, cutoff: 20000 }, 'ArrowRight', false, { cutoff: 20000, resonance: 0.2 }],
    [{ ...lowpass, cutoff: 1000 }, 'ArrowLeft', false, { cutoff: 891, resonance: 0.2 }],
    [{ ...lowpass, cutoff: 1000 }, 'ArrowRight', true, { cutoff: 1029, resonance: 0.2 }],
    [{ ...lowpass, cutoff: 21 }, 'ArrowLeft', false, { cutoff: 20, resonance: 0.2 }],
    [{ ...lowpass, resonance: 0.2 }, 'ArrowUp', false, { cutoff: 2000, resonance: 0.25 }],
    [{ ...lowpass, resonance: 0.2 }, 'ArrowDown', true, { cutoff: 2000, resonance: 0.19 }],
    [{ ...lowpass, resonance: 0.98 }, 'ArrowUp', false, { cutoff: 2000, resonance: 1 }],
    [{ ...lowpass, resonance: 0.02 }, 'ArrowDown', false, { cutoff: 2000, resonance: 0 }],
    [lowpass, 'Enter', false, null],
  ])('%o with %s (Shift %s)', (filter, key, shift, expected) => {
    expect(filterKey(filter, key, shift)).toEqual(expected);
  });

  it('writes frequencies and titles', () => {
    expect([440, 999.4, 999.6, 1500, 9999, 12000, 20000].map(freqText)).toEqual([
      '440 Hz',
      '999 Hz',
      '1.00 kHz',
      '1.50 kHz',
      '10.0 kHz',
      '12.0 kHz',
      '20.0 kHz',
    ]);
    expect(filterHandleTitle({ ...lowpass, resonance: 0.35 })).toBe('2.00 kHz · resonance 35% · drag');
  });

  it('draws the curve every 2 units, flat at 0 dB when off', () => {
    const off = responsePath({ ...lowpass, type: 'off' }, width).split(' ');
    expect(off).toHaveLength(117);
    expect(new Set(off.map((p) => p.split(',')[1]))).toEqual(new Set([yOfDb(0).toFixed(1)]));
    expect(responsePath(lowpass, width)).not.toMatch(/NaN/);
  });

  it('moves the live curve by the envelopes and LFOs only, six octaves per unit', () => {
    const mod = defaultSettings().mod;
    mod.env.cutoff = 0.5;
    mod.lfo[1].cutoff = -1;
    mod.vel.cutoff = 1;
    const m = cutoffModulation(mod, { env: 1, env2: 1, lfo: [1, 0.25, 1] });
    expect(m).toBe(0.25);
    expect(liveCutoff(1000, m)).toBeCloseTo(1000 * Math.pow(2, 1.5), 9);
    expect(liveCutoff(1000, 0.001)).toBeNull();
    expect(liveCutoff(1000, 3)).toBe(20000);
    expect(liveCutoff(1000, -3)).toBe(20);
    expect(noteHz(48)).toBeCloseTo(130.81, 2);
  });
});

describe('harmonic bars and the filtered frame', () => {
  beforeAll(async () => {
    await init();
  });

  const saw = Float32Array.from({ length: 2048 }, (_, i) => 1 - (2 * i) / 2048);

  it('draws one bar per audible harmonic, relative to the largest', () => {
    const mags = frameMagnitudes(saw);
    const bars = harmonicBars(mags, noteHz(48), { ...lowpass, type: 'off' }, width);
    expect(bars).toHaveLength(Math.floor(20000 / noteHz(48)));
    expect(bars[0].db).toBeCloseTo(0, 9);
    expect(bars[1].db).toBeCloseTo(20 * Math.log10(1 / 2), 2);
    expect(bars.every((bar) => bar.filteredDb === bar.db)).toBe(true);
    const filtered = harmonicBars(mags, noteHz(48), lowpass, width);
    expect(filtered[0].filteredDb).toBeCloseTo(levelDb(response(lowpass, noteHz(48))), 6);
    expect(harmonicBars(mags, 5000, lowpass, width)).toHaveLength(4);
  });

  it('an all-zero frame, or one holding only DC, draws no bars', () => {
    const silent = frameMagnitudes(new Float32Array(2048));
    expect(harmonicBars(silent, noteHz(48), lowpass, width)).toEqual([]);
    expect(harmonicBars(frameMagnitudes(new Float32Array(2048).fill(0.5)), noteHz(48), lowpass, width)).toEqual([]);
    expect(harmonicBars([], noteHz(48), lowpass, width)).toEqual([]);
  });

  it('leaves out harmonics below 0.004 of the largest', () => {
    const mags = [0, 1, 0.0039, 0.004, 0.5];
    expect(harmonicBars(mags, 100, lowpass, width).map((bar) => Math.round(bar.x))).toEqual(
      [100, 300, 400].map((f) => Math.round(xOfFreq(f, width))),
    );
  });

  it('rebuilds the frame after the filter with its DC removed; "off" keeps the frame', () => {
    const mags = frameMagnitudes(saw);
    const phases = framePhases(saw);
    const same = filteredSpectrum(mags, phases, noteHz(48), { ...lowpass, type: 'off' });
    const rebuilt = frameFromSpectrum(same.magnitudes, same.phases, 2048);
    expect(Math.max(...rebuilt.map((v, i) => Math.abs(v - saw[i])).slice(10, 2038))).toBeLessThan(0.02);
    const dark = filteredSpectrum(mags, phases, noteHz(48), { type: 'lowpass', cutoff: 200, resonance: 0 });
    expect(dark.magnitudes[0]).toBe(0);
    expect(dark.magnitudes[40]).toBeLessThan(mags[40] / 500);
    const silent = filteredSpectrum(frameMagnitudes(new Float32Array(256)), framePhases(new Float32Array(256)), 130, lowpass);
    expect(frameFromSpectrum(silent.magnitudes, silent.phases, 256).every((v) => v === 0)).toBe(true);
  });
});
