// The page's synth settings: defaults, and the merge of a stored or received
// record over them. A member is taken only when its value has the type of the
// member it replaces (a number for a number, a known name for a shape or filter
// type, a boolean for the polarity, a whole controller number for a CC), so a
// damaged record can never put a value into the settings that the engine's reader
// would refuse: the plug-in drops a settings document it cannot read as a whole.
// The members and their types come from the settings table (settingsTable.ts).

import { defaultSettings, modMatrixFields, settingRanges, settingsFields, type Field, type FieldType } from './settingsTable';
import type { ModMatrix, SynthSettings } from './types';

export { defaultSettings };

export const defaultSynthSettings: Readonly<SynthSettings> = Object.freeze(defaultSettings());

/** Highest MIDI controller number a CC source can listen to. */
export const ccMax = settingRanges.Settings.cc[1];

type Plain = Record<string, unknown>;

function isRecord(value: unknown): value is Plain {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** A number the engine keeps: one that stays finite in single precision (1e300 does not). */
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(Math.fround(value));

/** A whole number within the range the member's parameters take. */
const isWholeIn = (value: unknown, [min, max]: readonly [number, number] = [0, 255]): boolean =>
  Number.isInteger(value) && (value as number) >= min && (value as number) <= max;

function entry(list: unknown, i: number): unknown {
  return Array.isArray(list) ? list[i] : undefined;
}

/** `base` with `given` over it when `given` has the member's type; records and lists member by member. */
function mergeValue(type: FieldType, range: Field['range'], base: unknown, given: unknown): unknown {
  if (type === 'f32') return isNumber(given) ? given : base;
  if (type === 'bool') return typeof given === 'boolean' ? given : base;
  if (type === 'u8') return isWholeIn(given, range) ? given : base;
  if ('names' in type) return type.names.includes(given as string) ? given : base;
  if ('fields' in type) return mergeRecord(type.fields, base as Plain, given);
  return (base as unknown[]).map((b, i) => mergeValue(type.list, range, b, entry(given, i)));
}

/** A copy of `base` with the members of `given` over it; members `base` lacks stay out unless `given` has them right. */
function mergeRecord(fields: readonly Field[], base: Plain, given: unknown): Plain {
  const out: Plain = { ...base };
  const from = isRecord(given) ? given : {};
  for (const field of fields) {
    const merged = mergeValue(field.type, field.range, base[field.name], from[field.name]);
    if (merged !== undefined) out[field.name] = merged;
  }
  return out;
}

/** Every route of the result: the default route with the given route's numbers over it. */
export function mergeModRoutes(mod?: unknown): ModMatrix {
  return mergeRecord(modMatrixFields, defaultSettings().mod as unknown as Plain, mod) as unknown as ModMatrix;
}

/**
 * `base` with the members of `given` over it: each record member by member, the
 * LFOs entry by entry, the CC numbers entry by entry, and `mod` (when given) as
 * `mergeModRoutes` of it. Members `given` lacks keep `base`'s values; members of
 * the wrong type are passed over; other members are dropped. Values are taken
 * without range limits, except CC numbers (0..127) and numbers too large for
 * single precision, which the engine's reader refuses.
 */
export function mergeSettings(base: SynthSettings, given: Plain): SynthSettings {
  const merged = mergeRecord(settingsFields, base as unknown as Plain, given) as unknown as SynthSettings;
  merged.mod = mergeModRoutes('mod' in given ? given.mod : base.mod);
  return merged;
}

/** Whether a stored record is complete enough to be read: adsr, three LFOs, and a mod with three LFO routes and an env route. */
export function isStoredSettings(value: unknown): value is Plain {
  if (!isRecord(value) || !isRecord(value.adsr)) return false;
  if (!Array.isArray(value.lfos) || value.lfos.length !== 3) return false;
  const mod = value.mod;
  return isRecord(mod) && Array.isArray(mod.lfo) && mod.lfo.length === 3 && isRecord(mod.env);
}

/** The settings a stored JSON text gives: merged over the defaults, or the defaults when unreadable or incomplete. */
export function settingsFromStoredText(text: string | null): SynthSettings {
  if (text === null) return defaultSettings();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return defaultSettings();
  }
  return isStoredSettings(value) ? mergeSettings(defaultSettings(), value) : defaultSettings();
}
