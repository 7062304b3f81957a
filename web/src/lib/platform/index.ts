// The one door to the platform: the stand-alone desktop application's services
// when the page runs inside it, else the browser's. Every other module calls
// `platform` by name and never the application's script interface itself.
import { browserPlatform } from './browser';
import { desktopPlatform, findDesktopApi } from './desktop';
import type { Platform } from './types';

export type * from './types';
export { desktopPlatform, findDesktopApi } from './desktop';
export { browserPlatform } from './browser';

function detect(): Platform {
  const api = findDesktopApi();
  return api !== null ? desktopPlatform(api) : browserPlatform();
}

let current: Platform = detect();

/** Swaps the platform (tests); answers the one it replaced. */
export function installPlatform(next: Platform): Platform {
  const previous = current;
  current = next;
  return previous;
}

/** The platform in use. Each call goes to the one installed at that moment. */
export const platform: Platform = {
  get kind() {
    return current.kind;
  },
  saveDialog: (o) => current.saveDialog(o),
  folderDialog: (o) => current.folderDialog(o),
  ask: (m, o) => current.ask(m, o),
  readFile: (p) => current.readFile(p),
  writeFile: (p, b) => current.writeFile(p, b),
  makeFolder: (p) => current.makeFolder(p),
  listFolder: (p) => current.listFolder(p),
  exists: (p) => current.exists(p),
  rename: (f, t) => current.rename(f, t),
  removeFile: (p) => current.removeFile(p),
  documentsFolder: () => current.documentsFolder(),
  reveal: (p) => current.reveal(p),
  setZoom: (s) => current.setZoom(s),
  setBackground: (c) => current.setBackground(c),
  showWindow: () => current.showWindow(),
  onFocusChange: (h) => current.onFocusChange(h),
  log: (l, t) => current.log(l, t),
  midiInputs: () => current.midiInputs(),
  midiListen: (n) => current.midiListen(n),
  midiStop: () => current.midiStop(),
  onMidi: (h) => current.onMidi(h),
};
