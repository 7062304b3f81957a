// Learned MIDI controls: a controller number or the pitch bend wheel, the map
// from audition axes to them, and its stored form.
import type { Axis } from '$lib/synth/vocab';

export type { Axis } from '$lib/synth/vocab';

export type MidiControl = { cc: number } | { bend: true };

export type MidiMap = Record<Axis, MidiControl | null>;

export const axes: readonly Axis[] = ['x', 'y', 'z'];

/** Highest controller number. */
const ccMax = 127;

export function emptyMidiMap(): MidiMap {
  return { x: null, y: null, z: null };
}

/** Both controllers with the same number, or both pitch bend. */
export function sameControl(a: MidiControl | null, b: MidiControl | null): boolean {
  if (a === null || b === null) return false;
  if ('bend' in a) return 'bend' in b;
  return 'cc' in b && a.cc === b.cc;
}

/** "CC " and the number for a controller, "Bend" for pitch bend. */
export function midiControlLabel(control: MidiControl): string {
  return 'bend' in control ? 'Bend' : `CC ${control.cc}`;
}

/** A stored control, or null when it is neither a controller 0..127 nor pitch bend. */
function controlOf(value: unknown): MidiControl | null {
  if (value === null || typeof value !== 'object') return null;
  const v = value as { cc?: unknown; bend?: unknown };
  if (v.bend === true) return { bend: true };
  if (typeof v.cc === 'number' && Number.isInteger(v.cc) && v.cc >= 0 && v.cc <= ccMax) return { cc: v.cc };
  return null;
}

/**
 * The map stored as JSON text: a text that is not an object gives every axis
 * null; a missing or unreadable axis reads as null.
 */
export function parseMidiMap(text: string | null): MidiMap {
  const map = emptyMidiMap();
  if (text === null) return map;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return map;
  }
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return map;
  for (const axis of axes) map[axis] = controlOf((stored as Record<string, unknown>)[axis]);
  return map;
}
