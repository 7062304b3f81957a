// Options shared by every 3-D view: defaults overlaid with the stored object, saved
// whole after each change. Stored members of the wrong type are ignored.
import { readJsonPref, writePref } from '$lib/theme/prefs';

export interface View3dOptions {
  levelColors: boolean;
  invertX: boolean;
  invertY: boolean;
}

const defaults: View3dOptions = { levelColors: false, invertX: false, invertY: false };

export function readView3dOptions(stored: Record<string, unknown> | null): View3dOptions {
  const options = { ...defaults };
  if (stored !== null) {
    for (const key of Object.keys(defaults) as (keyof View3dOptions)[]) {
      if (typeof stored[key] === 'boolean') options[key] = stored[key] as boolean;
    }
  }
  return options;
}

export const view3dOptions: View3dOptions = $state(readView3dOptions(readJsonPref('view3d.options')));

export function setView3dOptions(partial: Partial<View3dOptions>): void {
  Object.assign(view3dOptions, partial);
  writePref('view3d.options', JSON.stringify({ ...view3dOptions }));
}
