// The page's synth settings: defaults, and the merge of a stored or received
// record over them. A member is taken only when its value has the type of the
// member it replaces (a number for a number, a known name for a shape or filter
// type, a boolean for the polarity, a whole controller number for a CC), so a
// damaged record can never put a value into the settings that the engine's reader
// would refuse: the plug-in drops a settings document it cannot read as a whole.

import type { Adsr, Filter, Lfo, ModMatrix, Route, SynthSettings } from './types';
import { filterTypes, lfoShapes } from './vocab';

const zeroRoute: Route = { x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0 };

function defaultMod(): ModMatrix {
  return {
    lfo: [{ ...zeroRoute }, { ...zeroRoute }, { ...zeroRoute }],
    env: { ...zeroRoute, amp: 1 },
    env2: { ...zeroRoute },
    vel: { ...zeroRoute },
    wheel: { ...zeroRoute },
    pressure: { ...zeroRoute },
    key: { ...zeroRoute },
    cc: [{ ...zeroRoute }, { ...zeroRoute }, { ...zeroRoute }],
  };
}

/** A fresh copy of the page's defaults (the engine's defaults, without the LFOs' false and 0). */
export function defaultSettings(): SynthSettings {
  return {
    adsr: { a: 0.005, d: 0.2, s: 0.8, r: 0.25 },
    adsr2: { a: 0.3, d: 0.8, s: 0.3, r: 0.6 },
    lfos: [
      { rate: 0.5, shape: 'sine' },
      { rate: 2, shape: 'triangle' },
      { rate: 0.1, shape: 'sine' },
    ],
    mod: defaultMod(),
    filter: { type: 'off', cutoff: 2000, resonance: 0.2 },
    tempo: 120,
    cc: [16, 17, 18],
  };
}

export const defaultSynthSettings: Readonly<SynthSettings> = Object.freeze(defaultSettings());

/** Highest MIDI controller number a CC source can listen to. */
export const ccMax = 127;

type Plain = Record<string, unknown>;

function isRecord(value: unknown): value is Plain {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** A number the engine keeps: one that stays finite in single precision (1e300 does not). */
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(Math.fround(value));

/** A controller number the engine and MIDI both take. */
const isCcNumber = (value: unknown): value is number =>
  Number.isInteger(value) && (value as number) >= 0 && (value as number) <= ccMax;

/** `base` with every number member that `given` holds as a number replaced by it. */
function numbersOver<T extends object>(base: T, given: unknown): T {
  const out = { ...base };
  if (!isRecord(given)) return out;
  for (const key of Object.keys(base) as (keyof T & string)[]) {
    if (typeof base[key] === 'number' && isNumber(given[key])) (out as Plain)[key] = given[key];
  }
  return out;
}

function lfoOver(base: Lfo, given: unknown): Lfo {
  const out: Lfo = { ...base };
  if (!isRecord(given)) return out;
  if (isNumber(given.rate)) out.rate = given.rate;
  if (lfoShapes.includes(given.shape as Lfo['shape'])) out.shape = given.shape as Lfo['shape'];
  if (typeof given.unipolar === 'boolean') out.unipolar = given.unipolar;
  if (isNumber(given.sync)) out.sync = given.sync;
  return out;
}

function filterOver(base: Filter, given: unknown): Filter {
  const out = numbersOver(base, given);
  if (isRecord(given) && filterTypes.includes(given.type as Filter['type'])) out.type = given.type as Filter['type'];
  return out;
}

function entry(list: unknown, i: number): unknown {
  return Array.isArray(list) ? list[i] : undefined;
}

/** Every route of the result: the default route with the given route's numbers over it. */
export function mergeModRoutes(mod?: unknown): ModMatrix {
  const base = defaultMod();
  const given = isRecord(mod) ? mod : {};
  const route = (d: Route, g: unknown) => numbersOver(d, g);
  return {
    lfo: [route(base.lfo[0], entry(given.lfo, 0)), route(base.lfo[1], entry(given.lfo, 1)), route(base.lfo[2], entry(given.lfo, 2))],
    env: route(base.env, given.env),
    env2: route(base.env2, given.env2),
    vel: route(base.vel, given.vel),
    wheel: route(base.wheel, given.wheel),
    pressure: route(base.pressure, given.pressure),
    key: route(base.key, given.key),
    cc: [route(base.cc[0], entry(given.cc, 0)), route(base.cc[1], entry(given.cc, 1)), route(base.cc[2], entry(given.cc, 2))],
  };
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
  const adsr = (b: Adsr, g: unknown): Adsr => numbersOver(b, g);
  return {
    adsr: adsr(base.adsr, given.adsr),
    adsr2: adsr(base.adsr2, given.adsr2),
    lfos: [
      lfoOver(base.lfos[0], entry(given.lfos, 0)),
      lfoOver(base.lfos[1], entry(given.lfos, 1)),
      lfoOver(base.lfos[2], entry(given.lfos, 2)),
    ],
    mod: mergeModRoutes('mod' in given ? given.mod : base.mod),
    filter: filterOver(base.filter, given.filter),
    tempo: isNumber(given.tempo) ? given.tempo : base.tempo,
    cc: [0, 1, 2].map((i) => {
      const value = entry(given.cc, i);
      return isCcNumber(value) ? value : base.cc[i];
    }) as SynthSettings['cc'],
  };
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
