// What the library panel's buttons and menus do, each reported by toast with
// the panel's texts. Long work runs inside the shell's busy indicator.
import { isDesktopApp } from '$lib/bridge/platform';
import type { SampleSource } from '$lib/import/types';
import type { MenuItem } from '$lib/ui/contextMenu.svelte';
import { runBusy } from '$lib/ui/busy.svelte';
import { pageLibrary, type LibraryContext } from './context';
import type { LibraryEntry } from './entries';
import type { LibraryRef } from './libraryStore.svelte';
import { confirmDelete, confirmDiscard, deleteLibraryFile, openLibraryFile, renameLibraryFile, revealLibraryFile } from './open';
import { fileNameOf, shownName } from './paths';
import { saveIntoFolder } from './save';

export const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** "Show in File Explorer" on Windows, else "Show in Finder". */
export function revealLabel(userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent): string {
  return /Windows/i.test(userAgent) ? 'Show in File Explorer' : 'Show in Finder';
}

export interface PanelShell {
  notify(text: string): void;
  onpending(source: SampleSource): void;
  runBusy?: <T>(label: string, fn: () => T | Promise<T>) => Promise<T>;
  ctx?: LibraryContext;
}

export function libraryPanelActions(shell: PanelShell) {
  const ctx = shell.ctx ?? pageLibrary;
  const busy = shell.runBusy ?? runBusy;
  const { notify } = shell;

  return {
    async start(): Promise<void> {
      try {
        await ctx.library.ensureDeviceRoot();
      } catch (error) {
        notify(`Couldn’t open the library: ${messageOf(error)}`);
      }
      const lib = ctx.library;
      await Promise.all(
        lib.roots
          .filter((root) => lib.expanded[lib.key(root.id, root.path)] === undefined)
          .map((root) => {
            lib.expanded[lib.key(root.id, root.path)] = true;
            return lib.load(root.id, root.path);
          }),
      );
    },

    async addFolder(): Promise<void> {
      try {
        await ctx.library.addFolder();
      } catch (error) {
        notify(`Couldn’t add folder: ${messageOf(error)}`);
      }
    },

    async saveHere(folder: LibraryRef): Promise<void> {
      try {
        notify(await busy('Saving…', () => saveIntoFolder(folder, ctx)));
      } catch (error) {
        notify(`Couldn’t save: ${messageOf(error)}`);
      }
    },

    async newFolder(folder: LibraryRef, name: string): Promise<void> {
      if (name.trim() === '') return;
      try {
        await ctx.library.newFolder(folder, name.trim());
      } catch (error) {
        notify(`Couldn’t create folder: ${messageOf(error)}`);
      }
    },

    async open(rootId: string, entry: LibraryEntry): Promise<void> {
      const name = shownName(entry.name);
      try {
        const source = await busy(`Opening ${name}…`, () => openLibraryFile(rootId, entry, ctx));
        if (source !== undefined) shell.onpending(source);
        else notify(`Opened ${name}`);
      } catch (error) {
        notify(`Couldn’t open ${name}: ${messageOf(error)}`);
      }
    },

    async duplicate(file: LibraryRef): Promise<void> {
      try {
        notify(`Duplicated as ${fileNameOf(await ctx.library.duplicate(file))}`);
      } catch (error) {
        notify(`Couldn’t duplicate: ${messageOf(error)}`);
      }
    },

    /** Commits a rename typed in the tree: only a non-empty name that differs. */
    async rename(file: LibraryRef, typed: string): Promise<void> {
      const name = typed.trim();
      if (name === '' || name === shownName(fileNameOf(file.path))) return;
      try {
        await renameLibraryFile(file, name, ctx);
      } catch (error) {
        notify(`Couldn’t rename: ${messageOf(error)}`);
      }
    },

    async reveal(file: LibraryRef): Promise<void> {
      try {
        await revealLibraryFile(file, ctx);
      } catch (error) {
        notify(`Couldn’t show the file: ${messageOf(error)}`);
      }
    },

    /** Deletes the file once the user agrees. */
    async remove(file: LibraryRef): Promise<void> {
      try {
        if (await confirmDelete(fileNameOf(file.path))) await deleteLibraryFile(file, ctx);
      } catch (error) {
        notify(`Couldn’t delete: ${messageOf(error)}`);
      }
    },

    async discardDraft(id: number, name: string): Promise<void> {
      if (await confirmDiscard(`“${name}”`)) ctx.drafts.discard(id);
    },

    /** The file menu's items; `onrename` turns the file's name into a field. Delete comes last, set apart. */
    fileMenu(file: LibraryRef, onrename: () => void): MenuItem[] {
      const items: MenuItem[] = [
        { label: 'Duplicate', action: () => void this.duplicate(file) },
        { label: 'Rename', action: onrename },
      ];
      if (isDesktopApp && !ctx.library.tablet) items.push({ label: revealLabel(), action: () => void this.reveal(file) });
      items.push({ separator: true }, { label: 'Delete', danger: true, action: () => void this.remove(file) });
      return items;
    },
  };
}

export type LibraryPanelActions = ReturnType<typeof libraryPanelActions>;
