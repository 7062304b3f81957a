// The linked device folders of the desktop app: folders or cards that a device
// reads its tables from. Each is scanned (every table checked against the
// device), written into straight from the Export dialog, and its files can be
// converted in place. Page thread only.
import {
  checkFileForProfile,
  detectFrameSize,
  exportForProfile,
  inspectTableFile,
  profileById,
  readBackForProfile,
  type DeviceProfile,
  type DeviceShape,
  type FileCheck,
} from '$lib/devices';
import { stripExtension } from '$lib/import/files';
import { folderBackend, joinFolderPath } from '$lib/library/folderBackend';
import { newId } from '$lib/library/libraryStore.svelte';
import { platform } from '$lib/platform';
import type { Frame } from '$lib/table/frames';
import { loadCollections, saveCollections, type DeviceCollection } from './settings';
import { writeExportFiles } from './writing';

/** One table file found in a linked folder. */
export interface DeviceFolderItem {
  name: string;
  path: string;
  isFolder: false;
  check: FileCheck;
  /** Whole frames at the file's own frame size, or null. */
  frames: number | null;
  /** The frame size the device reads the file at, or null when it cannot tell. */
  frameSize: number | null;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/**
 * Files that converting can mend: those the device reads wrongly, except the
 * file sets of z-files devices and files whose frame size cannot be told (a
 * recording would be cut at a guessed size, or become one frame).
 */
export function needsConverting(item: DeviceFolderItem, profile: DeviceProfile): boolean {
  return profile.format !== 'z-files' && item.check.status === 'convert' && item.frameSize !== null;
}

export class DeviceCollections {
  collections = $state.raw<DeviceCollection[]>([]);
  items = $state<Record<string, DeviceFolderItem[]>>({});
  expanded = $state<Record<string, boolean>>({});
  busy = $state<Record<string, boolean>>({});
  errors = $state<Record<string, string>>({});

  constructor() {
    this.collections = loadCollections();
  }

  /** Reads the stored list again. */
  reload(): void {
    this.collections = loadCollections();
  }

  profileOf(collection: DeviceCollection): DeviceProfile {
    const profile = profileById(collection.profileId);
    if (profile === undefined) throw new Error(`Unknown device profile ${collection.profileId}`);
    return profile;
  }

  /** Where the device's tables go inside the linked folder. */
  tableDir(collection: DeviceCollection): string {
    const folder = this.profileOf(collection).folder;
    return folder !== '' ? joinFolderPath(collection.path, folder) : collection.path;
  }

  /** Asks for the device's folder or card and links it; null when cancelled. */
  async add(profileId: string): Promise<DeviceCollection | null> {
    const profile = profileById(profileId);
    if (profile === undefined) return null;
    const path = await platform.folderDialog({ title: `Choose the folder or card for ${profile.name}` });
    if (path === null) return null;
    const collection: DeviceCollection = { id: newId(), name: profile.name, profileId, path };
    this.collections = [...this.collections, collection];
    saveCollections(this.collections);
    this.expanded[collection.id] = true;
    await this.scan(collection);
    return collection;
  }

  /** Unlinks a folder; its files stay where they are. */
  remove(id: string): void {
    this.collections = this.collections.filter((c) => c.id !== id);
    saveCollections(this.collections);
    delete this.items[id];
    delete this.errors[id];
  }

  /** Lists and checks the tables in the folder. A folder that isn't there (a card taken out) lists nothing. */
  async scan(collection: DeviceCollection): Promise<void> {
    const id = collection.id;
    this.busy[id] = true;
    try {
      const profile = this.profileOf(collection);
      const dir = this.tableDir(collection);
      if (!(await platform.exists(dir))) {
        this.items[id] = [];
        delete this.errors[id];
        return;
      }
      const entries = await folderBackend.list(dir);
      const items: DeviceFolderItem[] = [];
      for (const entry of entries) {
        if (entry.dir) continue;
        items.push(await this.#checkFile(entry.name, entry.path, profile));
      }
      this.items[id] = items;
      delete this.errors[id];
    } catch (error) {
      this.errors[id] = messageOf(error);
    } finally {
      this.busy[id] = false;
    }
  }

  async #checkFile(name: string, path: string, profile: DeviceProfile): Promise<DeviceFolderItem> {
    try {
      const info = inspectTableFile(await platform.readFile(path), name);
      return {
        name,
        path,
        isFolder: false,
        check: checkFileForProfile(info, name, profile),
        frames: info.frames,
        frameSize: info.frameSize ?? detectFrameSize(info, name, profile),
      };
    } catch (error) {
      return { name, path, isFolder: false, check: { status: 'invalid', issues: [messageOf(error)] }, frames: null, frameSize: null };
    }
  }

  /** Writes the table for the device into its folder and scans it again; answers the written paths. */
  async send(collection: DeviceCollection, frames: Frame[], name: string, shape?: DeviceShape): Promise<string[]> {
    const files = exportForProfile(frames, name, this.profileOf(collection), shape);
    const paths = await writeExportFiles(this.tableDir(collection), files);
    await this.scan(collection);
    return paths;
  }

  /** Rewrites one file of the folder in the form the device reads. */
  async fix(collection: DeviceCollection, item: DeviceFolderItem): Promise<string[]> {
    const profile = this.profileOf(collection);
    if (profile.format === 'z-files') throw new Error(`${profile.name} files are a set; export the table again to rewrite all of them.`);
    const bytes = await platform.readFile(item.path);
    const info = inspectTableFile(bytes, item.name);
    if (info.frameSize === null && detectFrameSize(info, item.name, profile) === null) {
      throw new Error(`${item.name} doesn’t say its frame size, so it can’t be converted; open it with New → Sample instead.`);
    }
    return this.send(collection, readBackForProfile(bytes, item.name, profile), stripExtension(item.name));
  }

  /** The files of a scanned folder that converting can mend. */
  convertible(collection: DeviceCollection): DeviceFolderItem[] {
    const profile = profileById(collection.profileId);
    if (profile === undefined) return [];
    return (this.items[collection.id] ?? []).filter((item) => needsConverting(item, profile));
  }
}

/** The page's linked device folders. */
export const deviceCollections = new DeviceCollections();
