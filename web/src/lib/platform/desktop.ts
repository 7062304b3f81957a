// The platform inside the stand-alone desktop application: every service is a
// named command of its script interface. Answers are checked: a malformed
// answer fails with a clear error instead of reaching the page.
import { desktopCommands as cmd, desktopEvents as events } from './commands';
import type { DesktopApi, FolderEntry, Platform } from './types';

function fail(command: string, what: string): never {
  throw new Error(`The desktop app answered "${command}" with ${what}.`);
}

function asPathOrNull(command: string, answer: unknown): string | null {
  if (answer === null || answer === undefined || answer === '') return null;
  if (typeof answer !== 'string') fail(command, 'something other than a path');
  return answer;
}

function asString(command: string, answer: unknown): string {
  if (typeof answer !== 'string') fail(command, 'something other than a text');
  return answer;
}

function asBytes(command: string, answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (Array.isArray(answer) && answer.every((b) => Number.isInteger(b) && b >= 0 && b <= 255)) {
    return Uint8Array.from(answer as number[]);
  }
  return fail(command, 'something other than bytes');
}

function asNames(command: string, answer: unknown): string[] {
  if (!Array.isArray(answer) || !answer.every((n) => typeof n === 'string')) fail(command, 'something other than a list of names');
  return answer as string[];
}

function asEntries(command: string, answer: unknown): FolderEntry[] {
  if (!Array.isArray(answer)) fail(command, 'something other than a list');
  return answer.map((entry: unknown) => {
    const e = entry as { name?: unknown; isFolder?: unknown };
    if (e === null || typeof e !== 'object' || typeof e.name !== 'string') fail(command, 'an entry without a name');
    return { name: e.name, isFolder: e.isFolder === true };
  });
}

function isMidiMessage(payload: unknown): payload is number[] {
  return Array.isArray(payload) && payload.length >= 1 && payload.every((b) => Number.isInteger(b) && b >= 0 && b <= 255);
}

export function desktopPlatform(api: DesktopApi): Platform {
  const call = (command: string, args?: Record<string, unknown>) => api.invoke(command, args);
  return {
    kind: 'desktop',
    async saveDialog(options) {
      return asPathOrNull(cmd.saveDialog, await call(cmd.saveDialog, { ...options }));
    },
    async folderDialog(options) {
      return asPathOrNull(cmd.folderDialog, await call(cmd.folderDialog, { ...options }));
    },
    async ask(message, options) {
      return (await call(cmd.ask, { message, ...options })) === true;
    },
    async readFile(path) {
      return asBytes(cmd.readFile, await call(cmd.readFile, { path }));
    },
    async writeFile(path, bytes) {
      await call(cmd.writeFile, { path, bytes });
    },
    async makeFolder(path) {
      await call(cmd.makeFolder, { path, recursive: true });
    },
    async listFolder(path) {
      return asEntries(cmd.listFolder, await call(cmd.listFolder, { path }));
    },
    async exists(path) {
      return (await call(cmd.exists, { path })) === true;
    },
    async rename(from, to) {
      await call(cmd.rename, { from, to });
    },
    async removeFile(path) {
      await call(cmd.removeFile, { path });
    },
    async documentsFolder() {
      return asString(cmd.documentsFolder, await call(cmd.documentsFolder));
    },
    async reveal(path) {
      await call(cmd.reveal, { path });
    },
    async setZoom(scale) {
      await call(cmd.setZoom, { scale });
    },
    async setBackground(colour) {
      await call(cmd.setBackground, { colour });
    },
    async showWindow() {
      await call(cmd.showWindow);
    },
    onFocusChange(handler) {
      let stop: (() => void) | null = null;
      let stopped = false;
      api
        .listen(events.focus, (payload) => handler(payload === true))
        .then((unlisten) => (stopped ? unlisten() : (stop = unlisten)))
        .catch((error: unknown) => console.warn('Couldn’t follow the window focus', error));
      return () => {
        stopped = true;
        stop?.();
      };
    },
    log(level, text) {
      // The log must never throw into the code that logs.
      try {
        call(cmd.log, { level, text }).catch(() => {});
      } catch {
        // ignored
      }
    },
    async midiInputs() {
      return asNames(cmd.midiInputs, await call(cmd.midiInputs));
    },
    async midiListen(names) {
      return asNames(cmd.midiListen, await call(cmd.midiListen, { names }));
    },
    async midiStop() {
      await call(cmd.midiStop);
    },
    onMidi(handler) {
      return api.listen(events.midi, (payload) => {
        if (isMidiMessage(payload)) handler(payload.slice(0, 3));
      });
    },
  };
}

/** The desktop application's script interface, when the page runs inside it. */
export function findDesktopApi(): DesktopApi | null {
  if (typeof window === 'undefined') return null;
  const api = (window as unknown as { __LUMENTIDE_DESKTOP__?: unknown }).__LUMENTIDE_DESKTOP__;
  if (api === null || typeof api !== 'object') return null;
  const { invoke, listen } = api as Partial<DesktopApi>;
  return typeof invoke === 'function' && typeof listen === 'function' ? (api as DesktopApi) : null;
}
