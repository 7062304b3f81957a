// A stand-in for the desktop app whose file functions work on a temporary
// folder of the real file system. Any path outside that folder is refused, so
// a name that escapes its folder fails the test instead of touching the disk.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, sep } from 'node:path';
import { createFakeDesktop, type FakeDesktop } from '$lib/platform/fake';
import { desktopCommands as cmd } from '$lib/platform/commands';
import { desktopPlatform, installPlatform, type Platform } from '$lib/platform';

export interface FolderDesktop {
  root: string;
  fake: FakeDesktop;
  /** Answers of the next folder dialogs, in order (null: cancelled). */
  folderAnswers: (string | null)[];
  saveAnswers: (string | null)[];
  askAnswers: boolean[];
  /** Puts the platform back and removes the folder. */
  dispose(): void;
}

export function folderDesktop(): FolderDesktop {
  const root = mkdtempSync(join(tmpdir(), 'lumentide-library-'));
  const inside = (path: unknown): string => {
    if (typeof path !== 'string') throw new Error('a path must be a text');
    const full = resolve(path);
    if (full !== root && !full.startsWith(root + sep)) throw new Error(`path outside the test folder: ${path}`);
    return full;
  };
  const fake = createFakeDesktop();
  const desk: FolderDesktop = {
    root,
    fake,
    folderAnswers: [],
    saveAnswers: [],
    askAnswers: [],
    dispose() {
      installPlatform(previous);
      rmSync(root, { recursive: true, force: true });
    },
  };
  type Args = Record<string, unknown> | undefined;
  const a = fake.answers;
  a.set(cmd.readFile, (args: Args) => new Uint8Array(readFileSync(inside(args?.path))));
  a.set(cmd.writeFile, (args: Args) => writeFileSync(inside(args?.path), args?.bytes as Uint8Array));
  a.set(cmd.makeFolder, (args: Args) => void mkdirSync(inside(args?.path), { recursive: true }));
  a.set(cmd.listFolder, (args: Args) =>
    readdirSync(inside(args?.path), { withFileTypes: true }).map((d) => ({ name: d.name, isFolder: d.isDirectory() })),
  );
  a.set(cmd.exists, (args: Args) => existsSync(inside(args?.path)));
  a.set(cmd.rename, (args: Args) => renameSync(inside(args?.from), inside(args?.to)));
  a.set(cmd.removeFile, (args: Args) => unlinkSync(inside(args?.path)));
  a.set(cmd.documentsFolder, () => root);
  a.set(cmd.reveal, () => undefined);
  a.set(cmd.folderDialog, () => desk.folderAnswers.shift() ?? null);
  a.set(cmd.saveDialog, () => desk.saveAnswers.shift() ?? null);
  a.set(cmd.ask, () => desk.askAnswers.shift() ?? false);
  const previous: Platform = installPlatform(desktopPlatform(fake.api));
  return desk;
}

/** Local storage for tests: a map behind the storage interface. */
export function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (k) => items.get(k) ?? null,
    key: (i) => [...items.keys()][i] ?? null,
    removeItem: (k) => void items.delete(k),
    setItem: (k, v) => void items.set(k, String(v)),
  };
}
