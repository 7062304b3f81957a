// What the matrix cells and the route list show for a route: its label, its
// lowest amount and its value text.

import { pitchText } from './amount';
import { sourceLabel } from './synthSettings.svelte';
import type { RouteTarget } from './types';
import { isEnvAmp, targetOf, type SourceId } from './vocab';

/** "LFO 1 → X", or the note on Env 1 → Amp. */
export function routeLabel(source: SourceId, target: RouteTarget): string {
  if (isEnvAmp(source, target)) return 'Env 1 → Amp (0 = notes just gate on and off)';
  return `${sourceLabel(source)} → ${targetOf(target).label}`;
}

/** Pitch amounts read in semitones (with " st" when asked); other targets as percentages. */
export function routeFormat(target: RouteTarget, withUnit: boolean): ((value: number) => string) | undefined {
  return target === 'pitch' ? (value) => pitchText(value, withUnit) : undefined;
}

/** Row heading of the small matrix: velocity and pressure shortened. */
export function shortSourceLabel(source: SourceId): string {
  return source === 'vel' ? 'Vel' : source === 'pressure' ? 'Press' : sourceLabel(source);
}
