// How far modulation moves the sound from an audition position on one axis: the
// band the position rows draw behind their sliders, and the notes under them.

import type { Lfo, ModMatrix } from './types';
import { lfoIndexOf, modSources, routeOf, type Axis } from './vocab';

/** How far past an end of the table a swing may run before the row calls it clipped. */
const clipSlack = 0.001;

export interface Reach {
  /** The band's ends, unclipped. */
  lo: number;
  hi: number;
  /** Past the start and past the end of the table (0 when inside). */
  overLo: number;
  overHi: number;
  clipped: boolean;
}

/**
 * The band of positions the modulation reaches from `position`: bipolar LFOs and
 * the key widen it by their amount both ways; every other source (envelopes,
 * velocity, wheel, pressure, CCs, unipolar LFOs) extends it on its own side.
 */
export function modulationReach(position: number, mod: ModMatrix, lfos: readonly Lfo[], axis: Axis): Reach {
  let lo = position;
  let hi = position;
  for (const source of modSources) {
    const amount = routeOf(mod, source.id)[axis];
    if (amount === 0) continue;
    const lfo = lfoIndexOf(source.id);
    const bipolar = source.id === 'key' || (lfo !== null && !lfos[lfo]?.unipolar);
    if (bipolar) {
      lo -= Math.abs(amount);
      hi += Math.abs(amount);
    } else if (amount > 0) {
      hi += amount;
    } else {
      lo += amount;
    }
  }
  const overLo = Math.max(0, -lo);
  const overHi = Math.max(0, hi - 1);
  return { lo, hi, overLo, overHi, clipped: overLo > clipSlack || overHi > clipSlack };
}

/** Width, as a share of the track, of the mark that shows a swing running past an end. */
export const overflowMark = (over: number): number => Math.min(1, over) * 0.1;

export const reachTitle = (clipped: boolean): string =>
  clipped
    ? 'Part of the swing goes past the end of the table, where it holds still. Move the position in, or use a unipolar LFO.'
    : 'How far the LFOs and envelopes move the sound from this position';

const joinAxes = (labels: readonly string[]): string => labels.join(' and ');

export function scanNote(labels: readonly string[]): string {
  const axes = joinAxes(labels);
  return `Scan is sweeping ${axes}, so the ${axes} position has no effect until you stop Scan.`;
}

export function clipNote(labels: readonly string[]): string {
  return `The ${joinAxes(labels)} swing runs past the end of the table, where it holds still. Move the position in, or switch the LFO to unipolar.`;
}
