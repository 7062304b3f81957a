// Library paths and names. A path is "/"-separated in the browser library and a
// system path (either separator) in folders on disk. Names typed by the user
// never become paths: separators and the characters file systems refuse are
// replaced, and leading dots (hidden files, "..") are dropped.
import { safeFileBase } from '$lib/devices/naming';

export interface LibraryPathParts {
  /** Everything before the last separator; empty when there is none. */
  dir: string;
  /** The last path component. */
  name: string;
  /** The name without `ext`. */
  base: string;
  /** From the name's last dot (included) when that dot is not its first character; else empty. */
  ext: string;
}

export function splitLibraryPath(path: string): LibraryPathParts {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const dir = cut < 0 ? '' : path.slice(0, cut);
  const name = path.slice(cut + 1);
  const dot = name.lastIndexOf('.');
  const ext = dot > 0 ? name.slice(dot) : '';
  return { dir, name, base: name.slice(0, name.length - ext.length), ext };
}

/** "." and "..": parts that would leave or stay on the folder instead of naming something in it. */
export const isDotPart = (part: string): boolean => part === '.' || part === '..';

/**
 * The parts of `path` below the folder `base` (split at "/" and "\"), or null
 * unless the path names something strictly inside that folder with no "." or
 * ".." part. An empty base is the top of the browser library.
 */
export function partsBelow(base: string, path: string): string[] | null {
  if (!path.startsWith(base)) return null;
  const rest = path.slice(base.length);
  if (base !== '' && !/[\\/]$/.test(base) && !/^[\\/]/.test(rest)) return null;
  const parts = rest.split(/[\\/]/).filter((part) => part !== '');
  return parts.length === 0 || parts.some(isDotPart) ? null : parts;
}

/** The last path component. */
export const fileNameOf = (path: string): string => splitLibraryPath(path).name;

// The characters replaced in every name the user types.
const replaced = /[\\/:*?"<>|]/g;

/** The typed name with separators and refused characters turned into "_", trimmed (may be empty). */
export function cleanTypedName(name: string): string {
  return name.replace(replaced, '_').trim();
}

/**
 * One file or folder name made from the user's text: never empty ("wavetable"),
 * never a path, never hidden.
 */
export function libraryFileBase(name: string): string {
  return safeFileBase(cleanTypedName(name));
}

/** The extensions the library lists and opens. */
const tableExtension = /\.(wav|wave|wt)$/i;

export const isTableFileName = (name: string): boolean => tableExtension.test(name);

/** Names shown in the tree: the file name without ".wav", ".wave" or ".wt". */
export const shownName = (name: string): string => name.replace(tableExtension, '');

export const isSurgeName = (name: string): boolean => /\.wt$/i.test(name);
