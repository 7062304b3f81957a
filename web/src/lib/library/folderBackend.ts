// Library folders on disk, through the desktop app's file functions.
import { platform } from '$lib/platform';
import type { LibraryBackend } from './backend';
import { libraryEntries } from './entries';

/** Joins with "\" for a Windows-style base (a "\" and no "/"), else "/"; no doubled separator. */
export function joinFolderPath(base: string, name: string): string {
  const sep = base.includes('\\') && !base.includes('/') ? '\\' : '/';
  return base.endsWith(sep) ? base + name : `${base}${sep}${name}`;
}

export const folderBackend: LibraryBackend = {
  async list(path) {
    const entries = await platform.listFolder(path);
    return libraryEntries(entries.map((e) => ({ name: e.name, path: joinFolderPath(path, e.name), dir: e.isFolder })));
  },
  read: (path) => platform.readFile(path),
  write: (path, bytes) => platform.writeFile(path, bytes),
  mkdir: (path) => platform.makeFolder(path),
  rename: (from, to) => platform.rename(from, to),
  remove: (path) => platform.removeFile(path),
  exists: (path) => platform.exists(path),
  join: joinFolderPath,
};
