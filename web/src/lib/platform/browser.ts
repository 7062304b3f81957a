// The platform in a plain browser (and inside the plug-in): what a browser can
// do itself; the desktop-only services fail with a clear message.
import type { Platform } from './types';

const needsDesktop = (what: string) => Promise.reject(new Error(`${what} needs the desktop app.`));

export function browserPlatform(): Platform {
  return {
    kind: 'browser',
    saveDialog: () => needsDesktop('Choosing where to save'),
    folderDialog: () => needsDesktop('Choosing a folder'),
    async ask(message) {
      return typeof confirm === 'function' ? confirm(message) : false;
    },
    readFile: () => needsDesktop('Reading files by path'),
    writeFile: () => needsDesktop('Writing files by path'),
    makeFolder: () => needsDesktop('Making folders'),
    listFolder: () => needsDesktop('Listing folders'),
    exists: () => needsDesktop('Checking files'),
    rename: () => needsDesktop('Renaming files'),
    removeFile: () => needsDesktop('Deleting files'),
    documentsFolder: () => needsDesktop('The documents folder'),
    reveal: () => needsDesktop('Showing files'),
    async setZoom(scale) {
      if (typeof document !== 'undefined') document.documentElement.style.setProperty('zoom', String(scale));
    },
    async setBackground() {},
    async showWindow() {},
    onFocusChange(handler) {
      if (typeof window === 'undefined') return () => {};
      const focus = () => handler(true);
      const blur = () => handler(false);
      window.addEventListener('focus', focus);
      window.addEventListener('blur', blur);
      return () => {
        window.removeEventListener('focus', focus);
        window.removeEventListener('blur', blur);
      };
    },
    log() {
      // The browser's console already has every line.
    },
    midiInputs: () => needsDesktop('MIDI through the app'),
    midiListen: () => needsDesktop('MIDI through the app'),
    midiStop: async () => {},
    onMidi: () => needsDesktop('MIDI through the app'),
  };
}
