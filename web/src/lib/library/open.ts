// Opening, renaming, deleting and showing library files.
import { importFiles } from '$lib/import/importFiles';
import type { SampleSource } from '$lib/import/types';
import { platform } from '$lib/platform';
import { sameOrigin } from '$lib/table/drafts.svelte';
import type { TableOrigin } from '$lib/table/tableModel.svelte';
import { pageLibrary, type LibraryContext } from './context';
import type { LibraryEntry } from './entries';
import type { LibraryRef } from './libraryStore.svelte';
import { markLibrarySaved } from './save';

/**
 * Opens a library file as the table: nothing when it already is the table, its
 * draft when there is one, else the file itself. Raw audio is answered for the
 * Sample dialog (the table keeps its origin).
 */
export async function openLibraryFile(
  rootId: string,
  entry: LibraryEntry,
  ctx: LibraryContext = pageLibrary,
): Promise<SampleSource | undefined> {
  const origin: TableOrigin = { rootId, path: entry.path };
  if (sameOrigin(ctx.table.origin, origin)) return undefined;
  const draft = ctx.drafts.forFile(origin);
  if (draft !== undefined) {
    ctx.drafts.restore(draft.id);
    return undefined;
  }
  const bytes = await ctx.library.read(origin);
  const source = await importFiles([new File([bytes as Uint8Array<ArrayBuffer>], entry.name)], ctx.table);
  if (source !== undefined) return source;
  markLibrarySaved(ctx.table, origin);
  return undefined;
}

/** Renames a library file; the table and the drafts that come from it follow. Answers the new path. */
export async function renameLibraryFile(file: LibraryRef, newName: string, ctx: LibraryContext = pageLibrary): Promise<string> {
  const path = await ctx.library.rename(file, newName);
  if (path === file.path) return path;
  const moved: TableOrigin = { rootId: file.rootId, path };
  if (sameOrigin(ctx.table.origin, file)) {
    ctx.table.origin = moved;
    ctx.table.name = newName.trim();
  }
  ctx.drafts.relink(file, moved);
  return path;
}

/**
 * Deletes a library file. When it was the table's file the table stays as it is
 * but has no file any more (the next save makes a new one); drafts of the file
 * keep their edits as unsaved tables.
 */
export async function deleteLibraryFile(file: LibraryRef, ctx: LibraryContext = pageLibrary): Promise<void> {
  await ctx.library.remove(file);
  if (sameOrigin(ctx.table.origin, file)) ctx.table.origin = null;
  ctx.drafts.detach(file);
}

/** Shows the file in the system's file manager (desktop app). */
export async function revealLibraryFile(file: LibraryRef, ctx: LibraryContext = pageLibrary): Promise<void> {
  const root = ctx.library.root(file.rootId);
  if (root === undefined) throw new Error('That library folder is no longer available.');
  if (root.kind === 'browser') throw new Error('Files in the browser library aren’t in a folder on disk.');
  await platform.reveal(file.path);
}

/** A warning question: the desktop app's own dialog, else the browser's; true when the user agrees. */
function confirmWarning(message: string, okLabel: string): Promise<boolean> {
  return platform.ask(message, { title: 'Lumentide', kind: 'warning', okLabel, cancelLabel: 'Cancel' });
}

/** Asks before unsaved changes are thrown away; true when the user agrees. */
export function confirmDiscard(name = 'the current table'): Promise<boolean> {
  return confirmWarning(`Discard unsaved changes to ${name}?`, 'Discard');
}

/** Asks before a file is deleted; true when the user agrees. */
export function confirmDelete(fileName: string): Promise<boolean> {
  return confirmWarning(`Delete “${fileName}”? This can’t be undone.`, 'Delete');
}
