// The page's keyboard as a pure function: a key with its modifiers, where it
// was typed and the page's setting give the action to run (or none).

export interface KeyPress {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  altKey?: boolean;
  repeat?: boolean;
}

/**
 * Where the key was typed: a text field (text areas, editable content, inputs
 * other than range, checkbox, radio and button), a check box (Space is its
 * own key), another input or a select, or anywhere else.
 */
export type KeyTarget = 'text' | 'check' | 'input' | 'other';

export interface KeySetting {
  plugin: boolean;
  dialogOpen: boolean;
  target: KeyTarget;
}

export type ArrowDirection = 'left' | 'right' | 'up' | 'down';

export type KeyAction =
  | { kind: 'settings' }
  | { kind: 'blur' }
  | { kind: 'transport' }
  | { kind: 'undo' }
  | { kind: 'redo' }
  | { kind: 'duplicate' }
  | { kind: 'open' }
  | { kind: 'save' }
  | { kind: 'selectAll' }
  | { kind: 'export' }
  | { kind: 'move'; direction: ArrowDirection }
  | { kind: 'layer'; step: -1 | 1 }
  | { kind: 'escape' }
  | { kind: 'remove' }
  | { kind: 'toggleKey' }
  | { kind: 'octave'; step: -1 | 1 }
  | { kind: 'note'; offset: number };

/** The computer-keyboard piano: semitone offsets from the octave's C. */
export const noteKeys: Readonly<Record<string, number>> = {
  z: 0,
  s: 1,
  x: 2,
  d: 3,
  c: 4,
  v: 5,
  g: 6,
  b: 7,
  h: 8,
  n: 9,
  j: 10,
  m: 11,
  ',': 12,
};

const arrows: Readonly<Record<string, ArrowDirection>> = {
  ArrowLeft: 'left',
  ArrowRight: 'right',
  ArrowUp: 'up',
  ArrowDown: 'down',
};

/** The Cmd or Ctrl keys of the page (key in lower case). */
const commandKeys: Readonly<Record<string, KeyAction>> = {
  z: { kind: 'undo' },
  d: { kind: 'duplicate' },
  o: { kind: 'open' },
  s: { kind: 'save' },
  a: { kind: 'selectAll' },
  e: { kind: 'export' },
};

/** The Cmd or Ctrl keys that work inside the plug-in. */
const pluginCommandKeys = new Set(['z', 'a', 'd']);

const isCommand = (k: KeyPress) => k.ctrlKey === true || k.metaKey === true;
const isSpace = (k: KeyPress) => k.key === ' ' || k.key === 'Spacebar';
/** No Ctrl, Meta or Alt: the plain keys (Shift allowed). */
const isPlain = (k: KeyPress) => !isCommand(k) && k.altKey !== true;

/** Cmd or Ctrl with a page key; Alt and (except for redo) Shift make it another combination. */
function commandAction(k: KeyPress): KeyAction | null {
  if (k.altKey === true) return null;
  const key = k.key.toLowerCase();
  if (key === 'z') return k.shiftKey === true ? { kind: 'redo' } : { kind: 'undo' };
  if (k.shiftKey === true) return null;
  return commandKeys[key] ?? null;
}

/** A key that passes inside the plug-in (its narrowed key set). */
function passesInPlugin(k: KeyPress): boolean {
  if (isCommand(k)) return pluginCommandKeys.has(k.key.toLowerCase());
  return k.key in arrows || ['[', ']', 'Escape', 'Backspace', 'Delete', 'k', 'K'].includes(k.key);
}

/** The action of a key press, or null when the page leaves the key alone. */
export function keyAction(k: KeyPress, setting: KeySetting): KeyAction | null {
  // Settings, unless a dialog is open.
  if (isCommand(k) && k.key === ',' && k.altKey !== true && k.shiftKey !== true) {
    return setting.dialogOpen ? null : { kind: 'settings' };
  }
  if (setting.target === 'text' || setting.dialogOpen) return null;
  // A check box keeps Space, the one key that ticks it; otherwise it is an input like the others.
  if (setting.target === 'check' && isSpace(k)) return null;
  const inInput = setting.target === 'input' || setting.target === 'check';

  if (setting.plugin) {
    if (isSpace(k)) return isPlain(k) ? { kind: 'blur' } : null;
    if (!passesInPlugin(k)) return null;
  } else if (isSpace(k)) {
    return isPlain(k) && k.repeat !== true ? { kind: 'transport' } : null;
  }
  if (isCommand(k)) {
    const action = commandAction(k);
    // Undo and redo also work from a slider, a check box or a select, which have no undo of their own.
    if (inInput) return action?.kind === 'undo' || action?.kind === 'redo' ? action : null;
    return action;
  }
  if (inInput) return null;
  if (k.altKey === true) return null;

  const direction = arrows[k.key];
  if (direction !== undefined) return { kind: 'move', direction };
  switch (k.key) {
    case '[':
      return { kind: 'layer', step: -1 };
    case ']':
      return { kind: 'layer', step: 1 };
    case 'Escape':
      return { kind: 'escape' };
    case 'Backspace':
    case 'Delete':
      return { kind: 'remove' };
    case 'k':
    case 'K':
      return { kind: 'toggleKey' };
    case '-':
      return { kind: 'octave', step: -1 };
    case '=':
      return { kind: 'octave', step: 1 };
  }
  const offset = noteKeys[k.key.toLowerCase()];
  if (offset !== undefined) return k.repeat === true ? null : { kind: 'note', offset };
  return null;
}

export type KeyUpAction = { kind: 'swallow' } | { kind: 'release'; key: string };

/**
 * The action of a key release (stand-alone page only): a note key releases
 * the note it started (wherever the focus went meanwhile), and Space outside
 * text fields and check boxes is swallowed.
 */
export function keyUpAction(k: KeyPress, setting: KeySetting): KeyUpAction | null {
  if (setting.plugin) return null;
  const key = k.key.toLowerCase();
  if (key in noteKeys) return { kind: 'release', key };
  return isSpace(k) && setting.target !== 'text' && setting.target !== 'check' ? { kind: 'swallow' } : null;
}

/** Where a key event was typed, from its target element. */
export function keyTargetOf(target: EventTarget | null): KeyTarget {
  const el = target as (HTMLElement & { type?: string }) | null;
  if (el === null || typeof el !== 'object' || typeof el.tagName !== 'string') return 'other';
  if (el.isContentEditable) return 'text';
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea') return 'text';
  if (tag === 'select') return 'input';
  if (tag === 'input') {
    const type = (el.type ?? 'text').toLowerCase();
    if (type === 'checkbox') return 'check';
    return ['range', 'radio', 'button'].includes(type) ? 'input' : 'text';
  }
  return 'other';
}
