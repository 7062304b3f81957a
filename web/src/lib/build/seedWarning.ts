// A seed with one or two harmonics gives little to sweep when every axis can only
// take harmonics away or move them: the build then warns.
import { frameMagnitudes } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';
import { addingAttributes, attrBasic, removingAttributes } from './attributes';
import { axisSettings, type BuildSettings } from './settings';

/** Harmonics 1 … n/2 − 1 whose magnitude is above 2% of the largest of them. */
export function harmonicCount(frame: Frame): number {
  const mags = frameMagnitudes(frame);
  let largest = 0;
  for (let k = 1; k < mags.length; k++) largest = Math.max(largest, mags[k]);
  let count = 0;
  for (let k = 1; k < mags.length; k++) if (mags[k] > largest * 0.02) count++;
  return count;
}

export function seedWarningText(harmonics: number): string {
  return (
    `This seed has ${harmonics === 1 ? 'a single harmonic' : 'very few harmonics'}, so filters, phase and formant` +
    ' ' +
    'can only remove or shift it. Try a saw or square seed, or put Drive, Fold, Sync or Crush on another axis to add harmonics.'
  );
}

/**
 * The warning for a seed of `harmonics` harmonics (null: no seed), or null when none
 * is due: only outside the classic form, without a basic-waveform axis, when some
 * counting axis removes harmonics and none adds any.
 */
export function seedWarning(settings: BuildSettings, classic: boolean, harmonics: number | null): string | null {
  if (classic || harmonics === null || harmonics > 2) return null;
  const attrs = axisSettings(settings).map((a) => a.attr);
  if (attrs.includes(attrBasic)) return null;
  if (!attrs.some((a) => removingAttributes.has(a))) return null;
  if (attrs.some((a) => addingAttributes.has(a))) return null;
  return seedWarningText(harmonics);
}
