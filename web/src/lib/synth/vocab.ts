// The vocabularies the Sound panel shows: LFO shapes and sync lengths, the
// modulation sources and targets, the pitch curve and the axis colours. Names,
// orders and lengths come from the settings table (settingsTable.ts); the texts
// the panel adds of its own are here.

import { filterTypes, lfoShapeLabels, lfoShapes, modSourceRoutes, routeTargets, syncLengths } from './settingsTable';
import type { LfoShape, ModMatrix, Route, RouteTarget, SourceId } from './types';

export { filterTypes, lfoShapes };
export type { SourceId };

export const lfoShapeNames: Readonly<Record<LfoShape, string>> = lfoShapeLabels;

/** Titles of the LFO popover's shape buttons. */
export const lfoShapeTitles: Readonly<Record<LfoShape, string>> = {
  ...lfoShapeNames,
  random: 'Random (sample and hold)',
};

/** Icon paths of the shapes, in a view box of -1 -1 26 14 drawn 22 × 12. */
export const lfoShapeIcons: Readonly<Record<LfoShape, string>> = {
  sine: 'M0,6 C3,-2 9,-2 12,6 C15,14 21,14 24,6',
  triangle: 'M0,6 L6,1 L18,11 L24,6',
  saw: 'M0,11 L24,1 L24,11',
  square: 'M0,11 L0,1 L12,1 L12,11 L24,11 L24,1',
  random: 'M0,8 L5,8 L5,2 L10,2 L10,10 L15,10 L15,4 L20,4 L20,7 L24,7',
};

export interface SyncLength {
  label: string;
  /** Length in quarter notes. */
  length: number;
}

/** Note lengths an LFO can follow, longest first (the plug-in's sync choice has the same 15). */
export const lfoSyncLengths: readonly SyncLength[] = syncLengths;

export interface ModSource {
  id: SourceId;
  label: string;
  tip: string;
}

const ccTip = 'A MIDI CC from a controller, or an LFO or sequencer in your host. Pick its number under Modulation';

const sourceTexts: Readonly<Record<SourceId, Omit<ModSource, 'id'>>> = {
  lfo0: { label: 'LFO 1', tip: 'LFO 1' },
  lfo1: { label: 'LFO 2', tip: 'LFO 2' },
  lfo2: { label: 'LFO 3', tip: 'LFO 3' },
  env: { label: 'Env 1', tip: 'Envelope 1, which also shapes the level' },
  env2: { label: 'Env 2', tip: 'Envelope 2' },
  vel: { label: 'Velocity', tip: 'How hard each note is played' },
  wheel: { label: 'Wheel', tip: 'The mod wheel on a MIDI controller (CC 1)' },
  pressure: { label: 'Pressure', tip: 'Aftertouch: pressing harder on held keys' },
  key: {
    label: 'Key',
    tip: 'Key tracking: how far the note is from middle C. Key → Cutoff at 100% follows the pitch',
  },
  cc0: { label: 'CC A', tip: ccTip },
  cc1: { label: 'CC B', tip: ccTip },
  cc2: { label: 'CC C', tip: ccTip },
};

/** The twelve modulation sources in the engine's order. */
export const modSources: readonly ModSource[] = modSourceRoutes.map(({ id }) => ({ id, ...sourceTexts[id] }));

export interface ModTarget {
  id: RouteTarget;
  label: string;
  /** Column heading of the small matrix. */
  short: string;
  tip: string;
}

const targetTexts: Readonly<Record<RouteTarget, Pick<ModTarget, 'short' | 'tip'>>> = {
  x: { short: 'X', tip: 'Across the table (columns)' },
  y: { short: 'Y', tip: 'Down the table (rows)' },
  z: { short: 'Z', tip: 'Through the layers' },
  cutoff: { short: 'Cut', tip: 'Filter cutoff, up to ±6 octaves' },
  res: { short: 'Res', tip: 'Filter resonance' },
  pitch: { short: 'Pitch', tip: 'Pitch, up to ±2 octaves (finer near zero)' },
  amp: { short: 'Amp', tip: 'Level' },
};

/** The seven modulation targets in the engine's order, named as the parameters name them. */
export const modTargets: readonly ModTarget[] = routeTargets.map(({ id, label }) => ({ id, label, ...targetTexts[id] }));

/** The LFO a source id names ("lfo0".."lfo2"), or null. */
export function lfoIndexOf(id: string): 0 | 1 | 2 | null {
  const match = /^lfo([0-2])$/.exec(id);
  return match ? (Number(match[1]) as 0 | 1 | 2) : null;
}

export function isSourceId(id: string): id is SourceId {
  return modSources.some((s) => s.id === id);
}

export function sourceOf(id: SourceId): ModSource {
  return modSources.find((s) => s.id === id) as ModSource;
}

export function targetOf(id: RouteTarget): ModTarget {
  return modTargets.find((t) => t.id === id) as ModTarget;
}

/** Semitones of a pitch amount: ±1 is ±24 semitones, finer near zero (0.5 is 6). */
export function pitchSemitones(amount: number): number {
  return 24 * amount * Math.abs(amount);
}

/** The route of a source id: "lfo" or "cc" plus a digit name an entry of that list. */
export function routeOf(mod: ModMatrix, id: string): Route {
  const listed = /^(lfo|cc)(\d)$/.exec(id);
  if (listed) return mod[listed[1] as 'lfo' | 'cc'][Number(listed[2])];
  return mod[id as Exclude<keyof ModMatrix, 'lfo' | 'cc'>];
}

/** Text of a source: a CC source names its current controller number, others their label. */
export function sourceLabelFor(id: string, cc: readonly number[]): string {
  const listed = /^cc(\d)$/.exec(id);
  if (listed && isSourceId(id)) return `CC ${cc[Number(listed[1])]}`;
  return isSourceId(id) ? sourceOf(id).label : id;
}

export type Axis = 'x' | 'y' | 'z';

/** Colours of the position axes, shared with the views. */
export const axisColours = {
  x: '#ff6b6b',
  y: '#5ef0c0',
  z: '#6aa8ff',
  other: '#9aa3ad',
} as const;

/** The one amount with its own floor: Env 1 → Amp weighs the amplitude envelope (0..1). */
export function isEnvAmp(source: SourceId, target: RouteTarget): boolean {
  return source === 'env' && target === 'amp';
}

/** Lowest amount of a route: 0 for Env 1 → Amp, -1 elsewhere. */
export function routeMin(source: SourceId, target: RouteTarget): number {
  return isEnvAmp(source, target) ? 0 : -1;
}
