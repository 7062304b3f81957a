// What the export dialog keeps between visits: the linked device folders
// ("lumentide.devices") and the chosen target with each target's location
// ("lumentide.export"). Unreadable values count as nothing stored.
import { readPref, writePref } from '$lib/theme/prefs';

/** A linked device folder: a folder or card that a device reads its tables from. */
export interface DeviceCollection {
  id: string;
  /** The profile's name when the folder was linked. */
  name: string;
  profileId: string;
  path: string;
}

export interface ExportSettings {
  /** An export target's id. */
  target: string;
  /** Target id → a linked folder's id, or "ask". */
  location: Record<string, string>;
}

export const devicesPref = 'devices';
export const exportPref = 'export';
export const askLocation = 'ask';
export const defaultTarget = 'lumentide';

function parse(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isText = (v: unknown): v is string => typeof v === 'string' && v !== '';

function isCollection(value: unknown): value is DeviceCollection {
  if (value === null || typeof value !== 'object') return false;
  const c = value as Record<string, unknown>;
  return isText(c.id) && typeof c.name === 'string' && isText(c.profileId) && isText(c.path);
}

export function loadCollections(): DeviceCollection[] {
  const stored = parse(readPref(devicesPref));
  if (!Array.isArray(stored)) return [];
  return stored.filter(isCollection).map(({ id, name, profileId, path }) => ({ id, name, profileId, path }));
}

export function saveCollections(list: readonly DeviceCollection[]): void {
  writePref(devicesPref, JSON.stringify(list));
}

/** The stored settings; a target that is not among `targetIds` falls back to the default. */
export function loadExportSettings(targetIds: readonly string[]): ExportSettings {
  const stored = parse(readPref(exportPref));
  const settings: ExportSettings = { target: defaultTarget, location: {} };
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return settings;
  const { target, location } = stored as Record<string, unknown>;
  if (typeof target === 'string' && targetIds.includes(target)) settings.target = target;
  if (location !== null && typeof location === 'object' && !Array.isArray(location)) {
    for (const [id, value] of Object.entries(location)) if (isText(value)) settings.location[id] = value;
  }
  return settings;
}

export function saveExportSettings(settings: ExportSettings): void {
  writePref(exportPref, JSON.stringify(settings));
}
