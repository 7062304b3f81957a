// What the shell's buttons, menus and keys do.
import { isPlugin } from '$lib/bridge/platform';
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import { pickAndImport } from './importEntry';
import { saveTable } from '$lib/library/save';
import { tableStore } from '$lib/table/tableModel.svelte';
import { audition } from './audition.svelte';
import { busyStore, runBusy } from '$lib/ui/busy.svelte';
import { dialogs } from './dialogs.svelte';
import { keyAction, keyTargetOf, keyUpAction, type KeyAction } from './keymap';
import { arrowTarget } from './navigation';
import { octaveBase } from '$lib/audition/positions';
import { notify } from '$lib/ui/toast.svelte';

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Saves the table inside the busy overlay and toasts what the save answers. */
export async function saveCurrentTable(): Promise<void> {
  if (isPlugin) return;
  try {
    const text = await runBusy('Saving…', () => saveTable());
    if (text) notify(text);
  } catch (error) {
    notify(`Couldn’t save: ${errorText(error)}`);
  }
}

export function openExport(): void {
  if (!isPlugin) dialogs.export = true;
}

export function openImport(): void {
  if (!isPlugin) void pickAndImport();
}

/** Notes started by computer keys, by key, so a release stops the note it started. */
const heldKeys = new Map<string, number>();

function playKey(key: string, offset: number): void {
  const note = octaveBase(audition.octave) + offset;
  heldKeys.set(key, note);
  audioEngine.noteOn(note, 0.8).catch((error: unknown) => console.warn('Audio failed to start', error));
}

function releaseKey(key: string): void {
  const note = heldKeys.get(key);
  if (note === undefined) return;
  heldKeys.delete(key);
  audioEngine.noteOff(note);
}

/** Releases every note the computer keyboard holds (the window lost the focus). */
export function releaseAllKeys(): void {
  for (const key of [...heldKeys.keys()]) releaseKey(key);
}

export function runKeyAction(action: KeyAction, event: KeyboardEvent): void {
  const t = tableStore;
  switch (action.kind) {
    case 'settings':
      dialogs.settings = true;
      break;
    case 'blur':
      (document.activeElement as HTMLElement | null)?.blur?.();
      break;
    case 'transport':
      audioEngine.toggleTransport(octaveBase(audition.octave));
      break;
    case 'undo':
      t.undo();
      break;
    case 'redo':
      t.redo();
      break;
    case 'duplicate':
      t.duplicate(t.selected);
      break;
    case 'open':
      openImport();
      break;
    case 'save':
      void saveCurrentTable();
      break;
    case 'selectAll':
      t.selectAll();
      break;
    case 'export':
      openExport();
      break;
    case 'move': {
      const next = arrowTarget(t.selected, action.direction, t, t.frameCount);
      if (next !== null) t.select(next);
      break;
    }
    case 'layer':
      if (t.is3D) t.selectLayer(t.layer + action.step);
      break;
    case 'escape':
      if (t.multi) t.select(t.selected);
      break;
    case 'remove':
      t.remove(t.selected);
      break;
    case 'toggleKey':
      t.toggleKey(t.selected);
      break;
    case 'octave':
      audition.stepOctave(action.step);
      break;
    case 'note':
      playKey(event.key.toLowerCase(), action.offset);
      break;
  }
}

function setting(event: KeyboardEvent) {
  // Keys wait, like presses, while long work runs (the busy overlay is up).
  return { plugin: isPlugin, dialogOpen: dialogs.anyOpen || busyStore.active, target: keyTargetOf(event.target) };
}

/** The window's key-down handler. */
export function onShellKeyDown(event: KeyboardEvent): void {
  if (event.defaultPrevented || event.isComposing) return;
  const action = keyAction(event, setting(event));
  if (action === null) return;
  if (action.kind !== 'escape' || tableStore.multi) event.preventDefault();
  runKeyAction(action, event);
}

/** The window's key-up handler (stand-alone page only). */
export function onShellKeyUp(event: KeyboardEvent): void {
  const action = keyUpAction(event, setting(event));
  if (action === null) return;
  if (action.kind === 'swallow') event.preventDefault();
  else if (heldKeys.has(action.key)) {
    event.preventDefault();
    releaseKey(action.key);
  }
}

/** Whether the newest press was a key rather than a pointer press. */
let keyDriven = false;

/** The window's key-down and pointer-down handler (capture phase): notes which of them came last. */
export function notePress(event: Event): void {
  keyDriven = event.type === 'keydown';
}

/**
 * A select picked with the pointer gives the focus back after the change, so that
 * keys reach the shell again. One the keyboard changed keeps it: the person is
 * stepping through its choices, and the next key steps on.
 */
export function onShellChange(event: Event): void {
  const target = event.target as HTMLElement | null;
  if (target !== null && target.tagName === 'SELECT' && !keyDriven) target.blur();
}
