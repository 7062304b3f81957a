// The harmonics bars: where each harmonic sits, how tall its bar is, and what a
// pointer position means.
import type { HarmonicsMode } from './mode.svelte';

/** The bars' level scale never falls below this, so silence does not divide by zero. */
export const scaleFloor = 1e-6;

/** The largest magnitude of harmonics 1 … bars (at least `floor`). */
export function levelScale(magnitudes: ArrayLike<number>, bars: number, floor = scaleFloor): number {
  let m = floor;
  for (let k = 1; k <= bars && k < magnitudes.length; k++) m = Math.max(m, magnitudes[k]);
  return m;
}

/** The harmonic under x in a box `width` wide holding `bars` bars (harmonics 1 … bars). */
export const barAt = (x: number, width: number, bars: number): number => Math.min(Math.max(Math.floor((x / width) * bars) + 1, 1), bars);

/**
 * The value under y in a box `height` high: in level mode the share of the scale on
 * the bars' square-root scale, in phase mode the phase (top +π, middle 0, bottom −π).
 */
export function barValue(y: number, height: number, mode: HarmonicsMode): number {
  const o = Math.min(Math.max(1 - y / height, 0), 1);
  return mode === 'level' ? o * o : (2 * o - 1) * Math.PI;
}

/** A level bar's height share, √(magnitude ÷ scale), within 0 … 1. */
export const levelShare = (magnitude: number, scale: number): number => Math.min(1, Math.sqrt(Math.max(0, magnitude) / scale));

/** The top and bottom of a phase bar drawn from the middle (+π at the top), at least 1.5 px tall. */
export function phaseBar(phase: number, height: number): { top: number; bottom: number } {
  const middle = height / 2;
  const end = middle - (phase / Math.PI) * (middle - 2);
  let top = Math.min(middle, end);
  let bottom = Math.max(middle, end);
  if (bottom - top < 1.5) {
    if (end < middle) top = bottom - 1.5;
    else bottom = top + 1.5;
  }
  return { top, bottom };
}

/** Harmonic numbers labelled above the bars: 1 and every multiple of 8. */
export const labelledHarmonics = (bars: number): number[] =>
  Array.from({ length: bars }, (_, i) => i + 1).filter((k) => k === 1 || k % 8 === 0);
