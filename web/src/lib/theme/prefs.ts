// Page preferences in local storage under "lumentide." and a name. Every access is
// guarded: a failure reads as absent and a failed write is ignored.

export const prefPrefix = 'lumentide.';

export function readPref(name: string): string | null {
  try {
    const value = globalThis.localStorage?.getItem(prefPrefix + name);
    return typeof value === 'string' ? value : null;
  } catch {
    return null;
  }
}

export function writePref(name: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(prefPrefix + name, value);
  } catch {
    // Storage full or unavailable: the preference lasts for this page only.
  }
}

/** A stored JSON object, or null when absent, unreadable or not a plain object. */
export function readJsonPref(name: string): Record<string, unknown> | null {
  const text = readPref(name);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}
