// The shell's dialogs (one instance each) and the count of open dialog frames,
// which silences the page's keys while any dialog is up.
import type { SampleSource } from '$lib/import/types';

export class DialogStore {
  settings = $state(false);
  build = $state(false);
  morph = $state(false);
  export = $state(false);
  /** The recording waiting in the Sample dialog; the dialog is open while set. */
  sample = $state.raw<SampleSource | null>(null);
  /** The image waiting in the Image dialog; the dialog is open while set. */
  image = $state.raw<File | null>(null);
  /** Files are being dragged over the page. */
  dropping = $state(false);
  /** Dialog frames on screen (every `Modal`, the shell's and the panels' own). */
  openFrames = $state(0);

  anyOpen = $derived(this.openFrames > 0);
}

export const dialogs = new DialogStore();

// The open frames in order, so that Escape closes only the topmost.
const frameStack: symbol[] = [];

/** Registers a dialog frame; answers its token and a function that removes it. */
export function pushDialogFrame(): { token: symbol; remove: () => void } {
  const token = Symbol('dialog');
  frameStack.push(token);
  dialogs.openFrames = frameStack.length;
  return {
    token,
    remove() {
      const at = frameStack.indexOf(token);
      if (at >= 0) frameStack.splice(at, 1);
      dialogs.openFrames = frameStack.length;
    },
  };
}

export function isTopDialogFrame(token: symbol): boolean {
  return frameStack.at(-1) === token;
}
