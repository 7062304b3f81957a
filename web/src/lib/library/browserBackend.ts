// The browser library: files in the origin-private file system, under the
// directory "library". Paths are "/"-separated and relative to it; the root is
// the empty path.
import type { LibraryBackend } from './backend';
import { libraryEntries, type LibraryEntry } from './entries';
import { isDotPart } from './paths';

export const browserLibraryDir = 'library';

/** The folder the browser library lives in (created when missing). */
export type DirectoryGetter = () => Promise<FileSystemDirectoryHandle>;

async function originLibrary(): Promise<FileSystemDirectoryHandle> {
  const storage = typeof navigator === 'undefined' ? undefined : navigator.storage;
  if (storage === undefined || typeof storage.getDirectory !== 'function') {
    throw new Error('This browser has no private storage for a library.');
  }
  const root = await storage.getDirectory();
  return root.getDirectoryHandle(browserLibraryDir, { create: true });
}

export function joinBrowserPath(base: string, name: string): string {
  return base === '' ? name : `${base}/${name}`;
}

/** The path's parts; "." and ".." never reach the storage. */
function partsOf(path: string): string[] {
  const parts = path.split('/').filter((part) => part !== '');
  if (parts.some(isDotPart)) throw new Error(`“${path}” isn’t a library path.`);
  return parts;
}

function splitFile(path: string): { folder: string[]; name: string } {
  const parts = partsOf(path);
  const name = parts.pop();
  if (name === undefined) throw new Error('A file path needs a name.');
  return { folder: parts, name };
}

const isNotFound = (error: unknown) =>
  error instanceof DOMException && (error.name === 'NotFoundError' || error.name === 'TypeMismatchError');

export const storageFullText = 'Not enough storage space in this browser.';

/** A full storage said plainly; any other failure as it is. */
function storageError(error: unknown): unknown {
  return error instanceof DOMException && error.name === 'QuotaExceededError' ? new Error(storageFullText) : error;
}

/** Whether the folder holds a file (or a folder) of that name. */
async function hasEntry(dir: FileSystemDirectoryHandle, name: string, kind: 'file' | 'directory'): Promise<boolean> {
  try {
    await (kind === 'file' ? dir.getFileHandle(name) : dir.getDirectoryHandle(name));
    return true;
  } catch (error) {
    if (isNotFound(error)) return false;
    throw error;
  }
}

export function browserBackend(getLibrary: DirectoryGetter = originLibrary): LibraryBackend {
  async function folder(parts: string[], create: boolean): Promise<FileSystemDirectoryHandle> {
    let dir = await getLibrary();
    for (const part of parts) dir = await dir.getDirectoryHandle(part, { create });
    return dir;
  }

  /**
   * Writes through a writable stream, which replaces the file only when it
   * closes. A write that fails (the storage is full, say) is aborted, so an
   * existing file keeps its old bytes and a new one is removed again; the
   * failure itself is what the caller sees.
   */
  async function write(path: string, bytes: Uint8Array): Promise<void> {
    const { folder: parts, name } = splitFile(path);
    const dir = await folder(parts, true);
    const existed = await hasEntry(dir, name, 'file');
    const file = await dir.getFileHandle(name, { create: true });
    try {
      if (typeof file.createWritable !== 'function') throw new Error('This browser can’t save files into its private storage.');
      const stream = await file.createWritable();
      try {
        await stream.write(bytes as Uint8Array<ArrayBuffer>);
      } catch (error) {
        await stream.abort().catch(() => {});
        throw error;
      }
      await stream.close();
    } catch (error) {
      if (!existed) await dir.removeEntry(name).catch(() => {});
      throw storageError(error);
    }
  }

  async function read(path: string): Promise<Uint8Array> {
    const { folder: parts, name } = splitFile(path);
    const file = await (await folder(parts, false)).getFileHandle(name);
    return new Uint8Array(await (await file.getFile()).arrayBuffer());
  }

  async function remove(path: string): Promise<void> {
    const { folder: parts, name } = splitFile(path);
    const dir = await folder(parts, false);
    // Asking for the file first refuses a folder of that name.
    await dir.getFileHandle(name);
    await dir.removeEntry(name);
  }

  return {
    async list(path) {
      const dir = await folder(partsOf(path), false);
      const entries: LibraryEntry[] = [];
      // The async iterator of directory handles is not in every DOM typing yet.
      const listing = (dir as unknown as { entries(): AsyncIterable<[string, FileSystemHandle]> }).entries();
      for await (const [name, handle] of listing) {
        entries.push({ name, path: joinBrowserPath(path, name), dir: handle.kind === 'directory' });
      }
      return libraryEntries(entries);
    },
    read,
    write,
    async mkdir(path) {
      await folder(partsOf(path), true);
    },
    async rename(from, to) {
      await write(to, await read(from));
      await remove(from);
    },
    remove,
    async exists(path) {
      const parts = partsOf(path);
      const name = parts.pop();
      if (name === undefined) return true;
      try {
        const dir = await folder(parts, false);
        return (await hasEntry(dir, name, 'file')) || (await hasEntry(dir, name, 'directory'));
      } catch (error) {
        if (isNotFound(error)) return false;
        throw error;
      }
    },
    join: joinBrowserPath,
  };
}
