// LFO rates, sync lengths and their texts, as the LFO chips show and set them.

import type { Lfo } from './types';
import { settingRanges } from './settingsTable';
import { lfoShapeNames, lfoSyncLengths } from './vocab';

/** The rate sliders' range: the rate parameters'. */
export const [rateMin, rateMax] = settingRanges.Lfo.rate;
export const tempoMin = 20;
export const tempoMax = 999;

/** Index of the sync length nearest to `length` quarter notes on a log scale; the earlier entry wins a tie. */
export function nearestSyncIndex(length: number): number {
  let best = 0;
  let bestDistance = Infinity;
  lfoSyncLengths.forEach((entry, i) => {
    const distance = Math.abs(Math.log(entry.length / length));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

/** Rate text: two decimals below 1 Hz, one above, without trailing zeros ("0.13 Hz", "2 Hz"). */
export function rateText(rate: number): string {
  const digits = rate < 1 ? 2 : 1;
  return `${String(Number(rate.toFixed(digits)))} Hz`;
}

/** What a chip shows for its speed: the nearest note length when synced, else the rate. */
export function lfoSpeedText(lfo: Lfo): string {
  const sync = lfo.sync ?? 0;
  return sync > 0 ? lfoSyncLengths[nearestSyncIndex(sync)].label : rateText(lfo.rate);
}

/** The chip's title: "LFO 1: Sine, 0.5 Hz · click to change". */
export function lfoChipTitle(index: number, lfo: Lfo): string {
  return `LFO ${index + 1}: ${lfoShapeNames[lfo.shape]}, ${lfoSpeedText(lfo)} · click to change`;
}

/** Rate of a rate slider position 0..1: 0.01 Hz to 20 Hz on a log scale. */
export function rateFromSlider(u: number): number {
  return rateMin * Math.pow(rateMax / rateMin, u);
}

export function sliderFromRate(rate: number): number {
  return Math.log(Math.max(rateMin, rate) / rateMin) / Math.log(rateMax / rateMin);
}

/** The sync length, in quarter notes, nearest to one cycle of `rate` at `tempo`. */
export function syncForRate(rate: number, tempo: number): number {
  return lfoSyncLengths[nearestSyncIndex(tempo / 60 / rate)].length;
}

/** A tempo typed into the tempo field, or null when it is not a number from 20 to 999. */
export function parseTempo(text: string): number | null {
  if (text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) && value >= tempoMin && value <= tempoMax ? value : null;
}
