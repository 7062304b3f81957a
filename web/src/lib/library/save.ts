// Saving the current table into the library. Saving a table that came from a
// library file writes over that file, unless the table has been given another
// name since (then it goes to a new file beside it) or it is a grid or volume
// from a .wt file (a .wt holds one row, so the grid goes to a new .wav beside it).
import type { TableModel, TableOrigin } from '$lib/table/tableModel.svelte';
import { pageLibrary, type LibraryContext } from './context';
import type { LibraryRef, LibraryStore } from './libraryStore.svelte';
import { fileNameOf, isSurgeName, libraryFileBase, splitLibraryPath } from './paths';
import { encodeTableFile } from './tableFile';

export const noFolderText = 'Add a library folder first (+ in the Library panel).';

// The name the table had when it was saved to or opened from its origin.
const savedNames = new WeakMap<TableOrigin, string>();

/** Marks the table saved as `origin`, remembering the name it was saved under. */
export function markLibrarySaved(table: TableModel, origin: TableOrigin): void {
  table.markSaved(origin);
  savedNames.set(origin, table.name.trim());
}

/** True when the table's name no longer matches the file it came from. */
function renamedSince(table: TableModel, origin: TableOrigin): boolean {
  const name = table.name.trim();
  if (name === '') return false;
  if (libraryFileBase(name) === splitLibraryPath(origin.path).base) return false;
  const recorded = savedNames.get(origin);
  return recorded === undefined || recorded !== name;
}

/** The first root of kind "folder", else the first root: its top folder. */
export function defaultSaveFolder(library: LibraryStore = pageLibrary.library): LibraryRef | null {
  const root = library.roots.find((r) => r.kind === 'folder') ?? library.roots[0];
  return root === undefined ? null : { rootId: root.id, path: root.path };
}

/**
 * Writes the bytes and marks the table saved there. Edits made while the file
 * was being written keep the table dirty.
 */
async function writeTable(ctx: LibraryContext, file: LibraryRef, bytes: Uint8Array): Promise<void> {
  const { frames, keys } = ctx.table;
  await ctx.library.write(file, bytes);
  const origin: TableOrigin = { rootId: file.rootId, path: file.path };
  markLibrarySaved(ctx.table, origin);
  if (ctx.table.frames !== frames || ctx.table.keys !== keys) ctx.table.dirty = true;
}

async function saveAsNew(ctx: LibraryContext, folder: LibraryRef, name: string): Promise<string> {
  const path = await ctx.library.freePath(folder, name, 'wav');
  await writeTable(ctx, { rootId: folder.rootId, path }, encodeTableFile(path, ctx.table));
  return fileNameOf(path);
}

/** Saves the table as a new file in the folder (the default save folder when none is given); answers the toast. */
export async function saveIntoFolder(folder?: LibraryRef | null, ctx: LibraryContext = pageLibrary): Promise<string> {
  const target = folder ?? defaultSaveFolder(ctx.library);
  if (target === null) return noFolderText;
  return `Saved ${await saveAsNew(ctx, target, ctx.table.name)}`;
}

/** Cmd+S and the Save button: answers the toast. */
export async function saveTable(ctx: LibraryContext = pageLibrary): Promise<string> {
  const { table, library } = ctx;
  const origin = table.origin;
  if (origin === null) return saveIntoFolder(null, ctx);
  const folder = library.folderOf(origin);
  if (renamedSince(table, origin)) return saveIntoFolder(folder, ctx);
  if (isSurgeName(origin.path) && table.is2D) {
    const name = table.name.trim() !== '' ? table.name : splitLibraryPath(origin.path).base;
    return `Saved ${await saveAsNew(ctx, folder, name)} (a .wt file can’t hold a grid or volume)`;
  }
  await writeTable(ctx, origin, encodeTableFile(origin.path, table));
  return `Saved ${table.name}`;
}
