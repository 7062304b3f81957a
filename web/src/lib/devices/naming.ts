// File names for exports. A table's name is the user's text: nothing in it may
// make a path (separators, "..", a leading dot that hides the file) or a name
// that card file systems refuse.

/** A path relative to the export folder, with "/" separators. */
export interface ExportFile {
  path: string;
  bytes: Uint8Array;
}

const fallbackName = 'wavetable';
/** Long enough for any table name, short enough that a suffix and extension stay within FAT's 255. */
const maxBaseLength = 200;
// Separators and the characters Windows and FAT refuse, and control characters.
// eslint-disable-next-line no-control-regex
const unsafeCharacters = /[\\/:*?"<>|\u0000-\u001f\u007f]/g;
const reservedWindowsName = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$/i;

/** A name made safe to be one file name: never empty, never a path. */
export function safeFileBase(name: string): string {
  let base = name.replace(unsafeCharacters, '_').trim();
  // Leading dots would hide the file (and ".." is the parent folder); trailing dots and spaces Windows drops.
  base = base
    .replace(/^\.+/, '')
    .replace(/[. ]+$/, '')
    .trim();
  if (base.length > maxBaseLength) base = base.slice(0, maxBaseLength).trim();
  if (base === '') return fallbackName;
  if (reservedWindowsName.test(base)) base = `${base}_`;
  return base;
}

/** The file name (without extension) an export for a device gets; the same rule for every device. */
export function exportFileName(name: string, _profile?: unknown): string {
  return safeFileBase(name);
}

/** The file name of a generic WAV export: the name field, made safe, with ".wav". */
export function genericExportFileName(name: string): string {
  return `${safeFileBase(name)}.wav`;
}

/** True for a relative path that stays inside the folder it is written into. */
export function isSafeExportPath(path: string): boolean {
  if (path === '' || path.startsWith('/') || path.includes('\\') || /^[A-Za-z]:/.test(path)) return false;
  return path.split('/').every((part) => part !== '' && part !== '.' && part !== '..');
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** A size suffix at the end of a name: the suffix text (any case), then digits. */
export function sizeSuffixPattern(suffix: string): RegExp {
  return new RegExp(`${escapeRegExp(suffix)}(\\d+)$`, 'i');
}

/**
 * Adds the size suffix a device reads (Name-WT512 for Hive, Name-600 for the
 * Disting NT) when the size is not the device's default. A suffix already at the
 * end of the name is turned into "_" and its digits first, so the device cannot
 * misread the old size.
 */
export function withSizeSuffix(base: string, suffix: string, size: number, defaultSize: number): string {
  const renamed = base.replace(sizeSuffixPattern(suffix), '_$1');
  return size === defaultSize ? renamed : `${renamed}${suffix}${size}`;
}
