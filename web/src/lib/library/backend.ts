// Where library files live: folders of the desktop app's file system, or the
// browser's origin-private file system.
import type { LibraryEntry } from './entries';

export interface LibraryBackend {
  list(path: string): Promise<LibraryEntry[]>;
  read(path: string): Promise<Uint8Array>;
  /** Creates or replaces the file. */
  write(path: string, bytes: Uint8Array): Promise<void>;
  /** Creates the folder and any missing parents. */
  mkdir(path: string): Promise<void>;
  rename(from: string, to: string): Promise<void>;
  /** Deletes the file; a folder is refused. */
  remove(path: string): Promise<void>;
  exists(path: string): Promise<boolean>;
  join(base: string, name: string): string;
}
