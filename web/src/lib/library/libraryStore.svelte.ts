// The wavetable library: its roots, the listings of the folders opened in the
// tree, and the file operations the panel and saving use. Page thread only;
// each listing stores its own result when it completes (a newer listing of the
// same folder wins).
import { isIPad } from '$lib/bridge/platform';
import { platform } from '$lib/platform';
import type { TableOrigin } from '$lib/table/tableModel.svelte';
import type { LibraryBackend } from './backend';
import { browserBackend } from './browserBackend';
import type { LibraryEntry } from './entries';
import { folderBackend } from './folderBackend';
import { cleanTypedName, isTableFileName, libraryFileBase, partsBelow, splitLibraryPath } from './paths';
import { deviceRootId, deviceRootName, folderRootName, loadRoots, saveRoots, type LibraryRoot } from './roots';

/** A folder or file of the library: the root's id and the path inside it. */
export type LibraryRef = TableOrigin;

export const goneText = 'That library folder is no longer available.';
export const enterNameText = 'Enter a name.';

export function newId(): string {
  const c = globalThis.crypto;
  if (c !== undefined && typeof c.randomUUID === 'function') return c.randomUUID();
  return `root-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export interface LibraryStoreOptions {
  /** Inside the desktop app (no browser library by default). */
  desktop?: () => boolean;
  /** The tablet app (its documents folder is a root). */
  tablet?: boolean;
  browser?: LibraryBackend;
  folder?: LibraryBackend;
}

export class LibraryStore {
  roots = $state.raw<LibraryRoot[]>([]);
  /** Per folder key (`key`): its listing, whether it is open, its listing error, a listing in progress. */
  children = $state<Record<string, LibraryEntry[]>>({});
  expanded = $state<Record<string, boolean>>({});
  errors = $state<Record<string, string>>({});
  loading = $state<Record<string, boolean>>({});
  selectedFolder = $state.raw<LibraryRef | null>(null);

  readonly tablet: boolean;
  #desktop: () => boolean;
  #browser: LibraryBackend;
  #folder: LibraryBackend;
  #listing = new Map<string, number>();

  constructor(options: LibraryStoreOptions = {}) {
    this.#desktop = options.desktop ?? (() => platform.kind === 'desktop');
    this.tablet = options.tablet ?? isIPad;
    this.#browser = options.browser ?? browserBackend();
    this.#folder = options.folder ?? folderBackend;
    this.roots = loadRoots(this.#desktop());
  }

  /** Reads the stored roots again (a fresh start of the page). */
  reloadRoots(): void {
    this.roots = loadRoots(this.#desktop());
  }

  backend(root: LibraryRoot): LibraryBackend {
    return root.kind === 'browser' ? this.#browser : this.#folder;
  }

  root(id: string): LibraryRoot | undefined {
    return this.roots.find((r) => r.id === id);
  }

  key(rootId: string, path: string): string {
    return `${rootId}:${path}`;
  }

  #known(rootId: string): { root: LibraryRoot; backend: LibraryBackend } {
    const root = this.root(rootId);
    if (root === undefined) throw new Error(goneText);
    return { root, backend: this.backend(root) };
  }

  /** The folder that holds a file: the part before the last separator, or the root's path. */
  folderOf(file: LibraryRef): LibraryRef {
    const dir = splitLibraryPath(file.path).dir;
    return { rootId: file.rootId, path: dir !== '' ? dir : (this.root(file.rootId)?.path ?? '') };
  }

  // ---- the tree ----

  async load(rootId: string, path: string): Promise<void> {
    const root = this.root(rootId);
    if (root === undefined) return;
    const key = this.key(rootId, path);
    const run = (this.#listing.get(key) ?? 0) + 1;
    this.#listing.set(key, run);
    this.loading[key] = true;
    try {
      const entries = await this.backend(root).list(path);
      if (this.#listing.get(key) !== run) return;
      this.children[key] = entries;
      delete this.errors[key];
    } catch (error) {
      if (this.#listing.get(key) !== run) return;
      this.errors[key] = error instanceof Error ? error.message : String(error);
      this.children[key] = [];
    } finally {
      if (this.#listing.get(key) === run) this.loading[key] = false;
    }
  }

  async toggle(rootId: string, path: string): Promise<void> {
    const key = this.key(rootId, path);
    const open = !this.expanded[key];
    this.expanded[key] = open;
    if (open && (this.children[key] === undefined || this.children[key].length === 0)) await this.load(rootId, path);
  }

  /** Lists again every folder that has been listed. */
  async refresh(): Promise<void> {
    const keys = Object.keys(this.children);
    await Promise.all(
      keys.map((key) => {
        const at = key.indexOf(':');
        return this.load(key.slice(0, at), key.slice(at + 1));
      }),
    );
  }

  #open(root: LibraryRoot): Promise<void> {
    this.expanded[this.key(root.id, root.path)] = true;
    return this.load(root.id, root.path);
  }

  /** On the tablet: the app's documents folder first among the roots, open. */
  async ensureDeviceRoot(): Promise<void> {
    if (!this.tablet) return;
    const path = await platform.documentsFolder();
    const device: LibraryRoot = { id: deviceRootId, name: deviceRootName, kind: 'folder', path };
    this.roots = [device, ...this.roots.filter((r) => r.id !== deviceRootId)];
    saveRoots(this.roots);
    await this.#open(device);
  }

  /** Asks for a folder and adds it as a root (an existing root of that folder is answered instead). */
  async addFolder(): Promise<LibraryRoot | null> {
    const path = await platform.folderDialog({ title: 'Add a wavetable folder' });
    if (path === null) return null;
    const existing = this.roots.find((r) => r.kind === 'folder' && r.path === path);
    if (existing !== undefined) return existing;
    const root: LibraryRoot = { id: newId(), name: folderRootName(path), kind: 'folder', path };
    this.roots = [...this.roots, root];
    saveRoots(this.roots);
    await this.#open(root);
    return root;
  }

  /** Forgets a root; no file is touched. */
  removeRoot(id: string): void {
    this.roots = this.roots.filter((r) => r.id !== id);
    if (this.selectedFolder?.rootId === id) this.selectedFolder = null;
    saveRoots(this.roots);
  }

  async newFolder(folder: LibraryRef, name: string): Promise<string> {
    const { backend } = this.#known(folder.rootId);
    if (cleanTypedName(name) === '') throw new Error(enterNameText);
    const path = backend.join(folder.path, libraryFileBase(name));
    await backend.mkdir(path);
    await this.load(folder.rootId, folder.path);
    return path;
  }

  // ---- files ----

  async read(file: LibraryRef): Promise<Uint8Array> {
    return this.#known(file.rootId).backend.read(file.path);
  }

  async write(file: LibraryRef, bytes: Uint8Array): Promise<void> {
    await this.#known(file.rootId).backend.write(file.path, bytes);
    const folder = this.folderOf(file);
    await this.load(folder.rootId, folder.path);
  }

  /** Renames the file, keeping its extension; answers the new path (the old one when nothing changed). */
  async rename(file: LibraryRef, newName: string): Promise<string> {
    const { backend } = this.#known(file.rootId);
    const { dir, ext } = splitLibraryPath(file.path);
    if (cleanTypedName(newName) === '') throw new Error(enterNameText);
    const name = libraryFileBase(newName);
    const folder = this.folderOf(file);
    const target = backend.join(dir !== '' ? dir : folder.path, name + ext);
    if (target === file.path) return target;
    if (await backend.exists(target)) throw new Error(`There's already a file called ${name}${ext} here.`);
    await backend.rename(file.path, target);
    await this.load(folder.rootId, folder.path);
    return target;
  }

  /**
   * Deletes a wavetable file of the library. Anything else (a folder, another
   * kind of file, a path that leaves its root) is refused. The folder is listed
   * again either way, so a file already gone elsewhere leaves the tree too.
   */
  async remove(file: LibraryRef): Promise<void> {
    const { root, backend } = this.#known(file.rootId);
    const parts = partsBelow(root.path, file.path);
    if (parts === null || !isTableFileName(parts[parts.length - 1])) {
      throw new Error(`“${file.path}” isn’t a wavetable file in this library.`);
    }
    const folder = this.folderOf(file);
    try {
      await backend.remove(file.path);
    } finally {
      await this.load(folder.rootId, folder.path);
    }
  }

  /** Copies the file to "NAME copy" beside it; answers the copy's path. */
  async duplicate(file: LibraryRef): Promise<string> {
    const { base, ext } = splitLibraryPath(file.path);
    const folder = this.folderOf(file);
    const path = await this.freePath(folder, `${base} copy`, ext !== '' ? ext.slice(1) : 'wav');
    await this.write({ rootId: file.rootId, path }, await this.read(file));
    return path;
  }

  /** The first path in the folder that is free: NAME.EXT, then "NAME 2.EXT", "NAME 3.EXT"… */
  async freePath(folder: LibraryRef, name: string, ext: string): Promise<string> {
    const { backend } = this.#known(folder.rootId);
    const base = libraryFileBase(name);
    for (let n = 1; ; n++) {
      const path = backend.join(folder.path, `${base}${n === 1 ? '' : ` ${n}`}.${ext}`);
      if (!(await backend.exists(path))) return path;
    }
  }
}

/** The page's library. */
export const libraryStore = new LibraryStore();
