// The page's one synth settings record, stored under "lumentide.synth". The Sound
// panel changes it in place and saves it when a gesture ends; a page-shell effect
// hands every change to the audio engine. Settings from the plug-in replace it
// without being saved.

import { readPref, writePref } from '$lib/theme/prefs';
import { defaultSettings, mergeSettings, settingsFromStoredText } from './settings';
import type { SynthSettings } from './types';
import { sourceLabelFor } from './vocab';

export { defaultSynthSettings, mergeModRoutes } from './settings';
export { axisColours, lfoShapes, lfoSyncLengths, modSources, modTargets, pitchSemitones, routeOf } from './vocab';

const prefName = 'synth';

/** The stored settings merged over the defaults, or the defaults when none are stored or they are unreadable. */
export function loadSynthSettings(): SynthSettings {
  return settingsFromStoredText(readPref(prefName));
}

export const synthSettings: SynthSettings = $state(loadSynthSettings());

/** A plain copy of the settings, for the audio engine and for storage. */
export function synthSnapshot(): SynthSettings {
  return $state.snapshot(synthSettings) as SynthSettings;
}

/** Writes the settings' JSON text to local storage; a failing write is ignored. */
export function saveSynthSettings(): void {
  writePref(prefName, JSON.stringify(synthSnapshot()));
}

/** Replaces every member of the store by `next`'s. */
function assign(next: SynthSettings): void {
  Object.assign(synthSettings, next);
}

/** Puts every member back to its default and saves. */
export function resetSynthSettings(): void {
  assign(defaultSettings());
  saveSynthSettings();
}

/**
 * Takes settings received from the plug-in ("synth" of "init" and "params"):
 * each member they carry replaces the store's (the routes merged over the default
 * routes, values of the wrong type passed over), members they lack keep their
 * values. Nothing is saved; anything but an object is ignored.
 */
export function applySynthSettings(received: unknown): void {
  if (received === null || typeof received !== 'object' || Array.isArray(received)) return;
  assign(mergeSettings(synthSnapshot(), received as Record<string, unknown>));
}

/** A source's text: CC sources name their current controller number ("CC 16"), others their label. */
export function sourceLabel(id: string): string {
  return sourceLabelFor(id, synthSettings.cc);
}
