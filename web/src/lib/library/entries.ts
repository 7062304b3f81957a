// What a library folder lists: sub-folders and wavetable files, no hidden names.
import { isTableFileName } from './paths';

export interface LibraryEntry {
  name: string;
  path: string;
  dir: boolean;
}

const byName = new Intl.Collator(undefined, { numeric: true });

/** Drops hidden names and files other than .wav, .wave and .wt; folders first, then by name (numbers by value). */
export function libraryEntries(entries: readonly LibraryEntry[]): LibraryEntry[] {
  return entries
    .filter((e) => !e.name.startsWith('.') && (e.dir || isTableFileName(e.name)))
    .sort((a, b) => (a.dir === b.dir ? byName.compare(a.name, b.name) : a.dir ? -1 : 1));
}
