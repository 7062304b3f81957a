// The library's root folders, kept under "lumentide.library.roots".
import { readPref, writePref } from '$lib/theme/prefs';

export type LibraryRootKind = 'browser' | 'folder';

export interface LibraryRoot {
  id: string;
  name: string;
  kind: LibraryRootKind;
  path: string;
}

export const rootsPref = 'library.roots';

export const browserRoot: Readonly<LibraryRoot> = { id: 'browser', name: 'Browser library', kind: 'browser', path: '' };

/** The tablet app's documents folder, always the first root there. */
export const deviceRootId = 'device';
export const deviceRootName = 'On My iPad';

function isRoot(value: unknown): value is LibraryRoot {
  if (value === null || typeof value !== 'object') return false;
  const r = value as Record<string, unknown>;
  return (
    typeof r.id === 'string' &&
    r.id !== '' &&
    typeof r.name === 'string' &&
    (r.kind === 'browser' || r.kind === 'folder') &&
    typeof r.path === 'string' &&
    (r.kind === 'browser' || r.path !== '')
  );
}

/** The roots a page starts with when nothing usable is stored: none in the desktop app, else the browser library. */
export function defaultRoots(desktop: boolean): LibraryRoot[] {
  return desktop ? [] : [{ ...browserRoot }];
}

/** The stored roots (unusable entries dropped; repeated ids kept once), or the defaults. */
export function loadRoots(desktop: boolean): LibraryRoot[] {
  const text = readPref(rootsPref);
  let stored: unknown = null;
  try {
    stored = text === null ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  if (!Array.isArray(stored)) return defaultRoots(desktop);
  const seen = new Set<string>();
  const roots = stored.filter(isRoot).filter((r) => !seen.has(r.id) && seen.add(r.id) !== undefined);
  return roots.length > 0 ? roots.map(({ id, name, kind, path }) => ({ id, name, kind, path })) : defaultRoots(desktop);
}

export function saveRoots(roots: readonly LibraryRoot[]): void {
  writePref(rootsPref, JSON.stringify(roots));
}

/** A folder root's name: the last non-empty part of the path, or the whole path. */
export function folderRootName(path: string): string {
  return (
    path
      .split(/[/\\]/)
      .filter((part) => part !== '')
      .pop() ?? path
  );
}
