// The filter graph: the response of the engine's two-pole filter (its analogue
// prototype), the plot's frequency and level axes, the cutoff and resonance a
// drag or a key sets, the current frame's harmonic bars and its filtered copy.

import type { Filter, ModMatrix } from './types';
import { clamp, round2 } from './amount';
import { settingRanges } from './settingsTable';

export const filterHeight = 114;
export const plotTop = 6;
export const plotFloor = 84;
export const plotInset = 4;
export const dbTop = 24;
export const dbFloor = -48;
/** The frequency axis spans the cutoff parameter's range. */
export const [freqLo, freqHi] = settingRanges.Filter.cutoff;
/** The waveform strip under the plot. */
export const stripTop = 87;
export const stripBottom = 111;
/** Grid lines of the frequency axis. */
export const freqGrid: readonly { hz: number; label: string }[] = [
  { hz: 100, label: '100' },
  { hz: 1000, label: '1k' },
  { hz: 10000, label: '10k' },
];
/** Note whose pitch the harmonic bars take when none sounds (C3). */
export const restingNote = 48;

const octavesSpan = Math.log(freqHi / freqLo);

export function xOfFreq(f: number, width: number): number {
  return plotInset + ((width - 2 * plotInset) * Math.log(f / freqLo)) / octavesSpan;
}

/** Frequency at x, within 20 Hz..20 kHz. */
export function freqAtX(x: number, width: number): number {
  const u = clamp((x - plotInset) / (width - 2 * plotInset), 0, 1);
  return freqLo * Math.exp(u * octavesSpan);
}

export function yOfDb(db: number): number {
  return plotTop + ((dbTop - db) / (dbTop - dbFloor)) * (plotFloor - plotTop);
}

export function dbAtY(y: number): number {
  return dbTop - ((y - plotTop) / (plotFloor - plotTop)) * (dbTop - dbFloor);
}

/** The damping of a resonance: 2 at resonance 0, 0.04 at 1. */
export const damping = (resonance: number): number => 2 - 1.96 * clamp(resonance, 0, 1);

export interface Complex {
  re: number;
  im: number;
}

/** Response of the filter at frequency f. */
export function response(filter: Pick<Filter, 'type' | 'cutoff' | 'resonance'>, f: number): Complex {
  if (filter.type === 'off') return { re: 1, im: 0 };
  // The drawing keeps the cutoff on the plot, so a stored 0 Hz cannot divide by zero.
  const w = f / clamp(filter.cutoff, freqLo, freqHi);
  const k = damping(filter.resonance);
  const dre = 1 - w * w;
  const dim = k * w;
  const nre = filter.type === 'lowpass' ? 1 : filter.type === 'highpass' ? -w * w : 0;
  const nim = filter.type === 'bandpass' ? k * w : 0;
  const den = dre * dre + dim * dim;
  return { re: (nre * dre + nim * dim) / den, im: (nim * dre - nre * dim) / den };
}

export const levelDb = (h: Complex): number => 20 * Math.log10(Math.max(1e-6, Math.hypot(h.re, h.im)));

/** Where the handle sits: the cutoff across, the resonance peak's level up (held inside the plot). */
export function handlePoint(filter: Filter, width: number): { x: number; y: number } {
  return {
    x: xOfFreq(clamp(filter.cutoff, freqLo, freqHi), width),
    y: clamp(yOfDb(20 * Math.log10(1 / damping(filter.resonance))), plotTop, plotFloor),
  };
}

/** Resonance whose peak has the level at y, the level taken within -6..+24 dB. */
export function resonanceAtY(y: number): number {
  const p = clamp(dbAtY(y), -6, dbTop);
  return Math.round(clamp((2 - Math.pow(10, -p / 20)) / 1.96, 0, 1) * 100) / 100;
}

/** Cutoff and resonance of a handle dragged to (x, y). */
export function dragFilter(x: number, y: number, width: number): { cutoff: number; resonance: number } {
  return { cutoff: Math.round(freqAtX(x, width)), resonance: resonanceAtY(y) };
}

/** Cutoff and resonance after a key on the handle, or null for a key it leaves alone. */
export function filterKey(filter: Filter, key: string, shift: boolean): { cutoff: number; resonance: number } | null {
  const octaves = shift ? 1 / 24 : 1 / 6;
  const step = shift ? 0.01 : 0.05;
  const cutoff = (factor: number) => clamp(Math.round(filter.cutoff * factor), freqLo, freqHi);
  switch (key) {
    case 'ArrowRight':
      return { cutoff: cutoff(Math.pow(2, octaves)), resonance: filter.resonance };
    case 'ArrowLeft':
      return { cutoff: cutoff(Math.pow(2, -octaves)), resonance: filter.resonance };
    case 'ArrowUp':
      return { cutoff: filter.cutoff, resonance: clamp(round2(filter.resonance + step), 0, 1) };
    case 'ArrowDown':
      return { cutoff: filter.cutoff, resonance: clamp(round2(filter.resonance - step), 0, 1) };
    default:
      return null;
  }
}

/** "440 Hz", "1.50 kHz", "12.0 kHz". */
export function freqText(f: number): string {
  const hz = Math.round(f);
  if (hz < 1000) return `${hz} Hz`;
  const fine = (f / 1000).toFixed(2);
  return Number(fine) < 10 ? `${fine} kHz` : `${(f / 1000).toFixed(1)} kHz`;
}

export const resonancePercent = (resonance: number): number => Math.round(resonance * 100);

export function filterHandleTitle(filter: Filter): string {
  return `${freqText(filter.cutoff)} · resonance ${resonancePercent(filter.resonance)}% · drag`;
}

/** Frequency of a note number. */
export const noteHz = (note: number): number => 440 * Math.pow(2, (note - 69) / 12);

/** The filter's level along the plot, one point every 2 units, as an SVG path; flat at 0 dB when off. */
export function responsePath(filter: Filter, width: number, cutoff = filter.cutoff): string {
  const at = { ...filter, cutoff };
  const parts: string[] = [];
  const right = width - plotInset;
  for (let x = plotInset; ; x = Math.min(right, x + 2)) {
    const y = clamp(yOfDb(levelDb(response(at, freqAtX(x, width)))), plotTop, plotFloor);
    parts.push(`${parts.length === 0 ? 'M' : 'L'}${x.toFixed(1)},${y.toFixed(1)}`);
    if (x >= right) break;
  }
  return parts.join(' ');
}

/** Modulation of the cutoff from the envelopes and LFOs, in units of six octaves. */
export function cutoffModulation(mod: ModMatrix, live: { env: number; env2: number; lfo: readonly number[] }): number {
  let m = live.env * mod.env.cutoff + live.env2 * mod.env2.cutoff;
  for (let i = 0; i < 3; i++) m += (live.lfo[i] ?? 0) * mod.lfo[i].cutoff;
  return m;
}

/** The modulated cutoff a live curve is drawn at, or null when the modulation is too small to show. */
export function liveCutoff(cutoff: number, m: number): number | null {
  if (!(Math.abs(m) >= 0.002)) return null;
  return clamp(cutoff * Math.pow(2, 6 * m), freqLo, freqHi);
}

export interface HarmonicBar {
  x: number;
  /** Level relative to the largest harmonic, in dB. */
  db: number;
  /** The same after the filter (equal to `db` when the filter is off). */
  filteredDb: number;
}

/**
 * One bar per harmonic h ≥ 1 of the frame (magnitudes from index 0 = DC) at h ×
 * `fundamental`, up to 20 kHz, at least 0.004 of the largest harmonic. A frame
 * without any harmonic (silence, or only DC) has no bars.
 */
export function harmonicBars(magnitudes: ArrayLike<number>, fundamental: number, filter: Filter, width: number): HarmonicBar[] {
  let peak = 0;
  for (let h = 1; h < magnitudes.length; h++) if (magnitudes[h] > peak) peak = magnitudes[h];
  if (!(peak > 0) || !Number.isFinite(peak)) return [];
  const bars: HarmonicBar[] = [];
  for (let h = 1; h < magnitudes.length && h * fundamental <= freqHi; h++) {
    const magnitude = magnitudes[h];
    if (!(magnitude >= 0.004 * peak)) continue;
    const f = h * fundamental;
    const db = 20 * Math.log10(magnitude / peak);
    const filteredDb = filter.type === 'off' ? db : db + levelDb(response(filter, f));
    bars.push({ x: xOfFreq(Math.max(f, freqLo), width), db, filteredDb });
  }
  return bars;
}

/** The frame's spectrum after the filter: each harmonic scaled by |H| and turned by arg H, the DC term removed. */
export function filteredSpectrum(
  magnitudes: ArrayLike<number>,
  phases: ArrayLike<number>,
  fundamental: number,
  filter: Filter,
): { magnitudes: Float32Array; phases: Float32Array } {
  const n = magnitudes.length;
  const outMag = new Float32Array(n);
  const outPhase = new Float32Array(n);
  for (let h = 1; h < n; h++) {
    const r = response(filter, h * fundamental);
    outMag[h] = magnitudes[h] * Math.hypot(r.re, r.im);
    outPhase[h] = (phases[h] ?? 0) + Math.atan2(r.im, r.re);
  }
  return { magnitudes: outMag, phases: outPhase };
}

/** Peak magnitude of some waveforms, at least 1e-6. */
export function commonPeak(...waves: ArrayLike<number>[]): number {
  let peak = 1e-6;
  for (const wave of waves) for (let i = 0; i < wave.length; i++) peak = Math.max(peak, Math.abs(wave[i]) || 0);
  return peak;
}

/** A waveform across the strip with at most min(240, width / 1.5) points, as an SVG path. */
export function wavePath(wave: ArrayLike<number>, width: number, peak: number): string {
  const n = wave.length;
  if (n === 0) return '';
  const points = Math.max(2, Math.min(240, Math.floor(width / 1.5), n));
  const mid = (stripTop + stripBottom) / 2;
  const half = (stripBottom - stripTop) / 2;
  const left = plotInset;
  const span = width - 2 * plotInset;
  const parts: string[] = [];
  for (let i = 0; i < points; i++) {
    const index = Math.min(n - 1, Math.round((i * (n - 1)) / (points - 1)));
    const v = clamp((wave[index] || 0) / peak, -1, 1);
    const x = left + (span * i) / (points - 1);
    parts.push(`${i === 0 ? 'M' : 'L'}${x.toFixed(1)},${(mid - v * half).toFixed(1)}`);
  }
  return parts.join(' ');
}
