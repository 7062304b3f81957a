// Reading a settings record (the JSON form the page keeps and sends) as the
// oscillator takes it: every member checked against the fields the settings table
// gives each record, numbers rounded to single precision as the native engine
// holds them, absent optional members given the engine's values. A record that
// cannot be read gives null.

import { settingsFields, type Field, type FieldType } from '../lib/synth/settingsTable';
import type { SynthSettings } from '../lib/synth/types';
import { isRecord } from './records';

class Malformed extends Error {}

function readValue(type: FieldType, value: unknown): unknown {
  if (type === 'f32') {
    // A number that single precision can hold.
    if (typeof value !== 'number') throw new Malformed();
    const x = Math.fround(value);
    if (!Number.isFinite(x)) throw new Malformed();
    return x;
  }
  if (type === 'bool') {
    if (typeof value !== 'boolean') throw new Malformed();
    return value;
  }
  if (type === 'u8') {
    if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > 255) throw new Malformed();
    return value;
  }
  // Names this oscillator does not know are kept: the patch plays them as its fallbacks.
  if ('names' in type) {
    if (typeof value !== 'string') throw new Malformed();
    return value;
  }
  if ('fields' in type) return readRecord(type.fields, value);
  if (!Array.isArray(value) || value.length !== type.length) throw new Malformed();
  return value.map((item) => readValue(type.list, item));
}

function readRecord(fields: readonly Field[], value: unknown): Record<string, unknown> {
  if (!isRecord(value)) throw new Malformed();
  const out: Record<string, unknown> = {};
  for (const field of fields) {
    const given = value[field.name];
    if (given !== undefined) out[field.name] = readValue(field.type, given);
    else if (field.required) throw new Malformed();
    else out[field.name] = readValue(field.type, field.absent);
  }
  return out;
}

/**
 * The record read, or null when it is not one: `adsr`, `lfos` or `mod` missing, a
 * value of the wrong kind, or a number that is not finite in single precision.
 * Other members are dropped. Where the oscillator asks less than the engine's
 * reader: envelope 2 defaults to envelope 1, and the matrix may leave out its
 * LFO and Env 1 routes, which then move nothing.
 */
export function readSettings(value: unknown): SynthSettings | null {
  if (!isRecord(value)) return null;
  const mod = value.mod;
  const lenient = {
    ...value,
    adsr2: value.adsr2 === undefined ? value.adsr : value.adsr2,
    mod: isRecord(mod) ? { ...mod, lfo: mod.lfo === undefined ? [{}, {}, {}] : mod.lfo, env: mod.env === undefined ? {} : mod.env } : mod,
  };
  try {
    return readRecord(settingsFields, lenient) as unknown as SynthSettings;
  } catch (error) {
    if (error instanceof Malformed) return null;
    throw error;
  }
}
