// The live modulation values the page shows, and note names.

import type { ModValues } from '../../worklet/messages';

export type { ModValues } from '../../worklet/messages';

export const modValueDefaults: Readonly<ModValues> = Object.freeze({
  lfo: [0, 0, 0] as [number, number, number],
  env: 0,
  env2: 0,
  vel: 0,
  wheel: 0,
  pressure: 0,
  key: 0,
  cc: [0, 0, 0] as [number, number, number],
});

/** A fresh copy of the defaults. */
export function defaultModValues(): ModValues {
  return { ...modValueDefaults, lfo: [0, 0, 0], cc: [0, 0, 0] };
}

/** The modulation values of a "mod" report: the defaults with the report's numbers over them. */
export function modValuesOf(report: Record<string, unknown>): ModValues {
  const values = defaultModValues();
  for (const key of ['env', 'env2', 'vel', 'wheel', 'pressure', 'key'] as const) {
    const v = report[key];
    if (typeof v === 'number') values[key] = v;
  }
  for (const key of ['lfo', 'cc'] as const) {
    const list = report[key];
    if (Array.isArray(list)) {
      for (let i = 0; i < 3; i++) values[key][i] = typeof list[i] === 'number' ? (list[i] as number) : 0;
    }
  }
  return values;
}

/**
 * The value of a modulation source: "lfo0".."lfo2" and "cc0".."cc2" are entries
 * of the `lfo` and `cc` lists, any other id the member of that name; 0 when missing.
 */
export function readModValue(values: ModValues, id: string): number {
  const list = /^(lfo|cc)([0-2])$/.exec(id);
  if (list !== null) return values[list[1] as 'lfo' | 'cc'][Number(list[2])] ?? 0;
  const v = (values as unknown as Record<string, unknown>)[id];
  return typeof v === 'number' ? v : 0;
}

const noteNames = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

/** "C4" for 60, "C#4" for 61, "C-1" for 0. */
export function noteName(note: number): string {
  return `${noteNames[((note % 12) + 12) % 12]}${Math.floor(note / 12) - 1}`;
}
