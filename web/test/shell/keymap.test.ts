import { describe, expect, it } from 'vitest';
import { keyAction, keyTargetOf, keyUpAction, type KeyAction, type KeyPress, type KeySetting } from '$lib/shell/keymap';

const standalone: KeySetting = { plugin: false, dialogOpen: false, target: 'other' };
const plugin: KeySetting = { plugin: true, dialogOpen: false, target: 'other' };

/** "Ctrl+Shift+z" → a key press. */
function press(combo: string, repeat = false): KeyPress {
  const parts = combo === '+' ? ['+'] : combo.split('+');
  const key = parts.pop() ?? '';
  return {
    key: key === 'Space' ? ' ' : key,
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Meta'),
    shiftKey: parts.includes('Shift'),
    altKey: parts.includes('Alt'),
    repeat,
  };
}

// [key, stand-alone action, plug-in action]
const table: [string, KeyAction | null, KeyAction | null][] = [
  ['Ctrl+,', { kind: 'settings' }, { kind: 'settings' }],
  ['Meta+,', { kind: 'settings' }, { kind: 'settings' }],
  ['Space', { kind: 'transport' }, { kind: 'blur' }],
  ['Ctrl+Space', null, null],
  ['Ctrl+z', { kind: 'undo' }, { kind: 'undo' }],
  ['Meta+Z', { kind: 'undo' }, { kind: 'undo' }],
  ['Ctrl+Shift+Z', { kind: 'redo' }, { kind: 'redo' }],
  ['Meta+Shift+z', { kind: 'redo' }, { kind: 'redo' }],
  ['Ctrl+Alt+z', null, null],
  ['Ctrl+d', { kind: 'duplicate' }, { kind: 'duplicate' }],
  ['Ctrl+a', { kind: 'selectAll' }, { kind: 'selectAll' }],
  ['Ctrl+o', { kind: 'open' }, null],
  ['Ctrl+s', { kind: 'save' }, null],
  ['Ctrl+e', { kind: 'export' }, null],
  ['Ctrl+Shift+s', null, null],
  ['Ctrl+c', null, null],
  ['Ctrl+k', null, null],
  ['ArrowLeft', { kind: 'move', direction: 'left' }, { kind: 'move', direction: 'left' }],
  ['ArrowRight', { kind: 'move', direction: 'right' }, { kind: 'move', direction: 'right' }],
  ['ArrowUp', { kind: 'move', direction: 'up' }, { kind: 'move', direction: 'up' }],
  ['ArrowDown', { kind: 'move', direction: 'down' }, { kind: 'move', direction: 'down' }],
  ['Ctrl+ArrowLeft', null, null],
  ['Alt+ArrowRight', null, null],
  ['[', { kind: 'layer', step: -1 }, { kind: 'layer', step: -1 }],
  [']', { kind: 'layer', step: 1 }, { kind: 'layer', step: 1 }],
  ['Escape', { kind: 'escape' }, { kind: 'escape' }],
  ['Backspace', { kind: 'remove' }, { kind: 'remove' }],
  ['Delete', { kind: 'remove' }, { kind: 'remove' }],
  ['k', { kind: 'toggleKey' }, { kind: 'toggleKey' }],
  ['Shift+K', { kind: 'toggleKey' }, { kind: 'toggleKey' }],
  ['Alt+k', null, null],
  ['-', { kind: 'octave', step: -1 }, null],
  ['=', { kind: 'octave', step: 1 }, null],
  ['z', { kind: 'note', offset: 0 }, null],
  ['Shift+Z', { kind: 'note', offset: 0 }, null],
  ['s', { kind: 'note', offset: 1 }, null],
  ['m', { kind: 'note', offset: 11 }, null],
  [',', { kind: 'note', offset: 12 }, null],
  ['Alt+z', null, null],
  ['Meta+m', null, null],
  ['q', null, null],
  ['Tab', null, null],
];

describe('key map', () => {
  it.each(table)('%s: stand-alone %j, plug-in %j', (combo, alone, inPlugin) => {
    expect(keyAction(press(combo), standalone)).toEqual(alone);
    expect(keyAction(press(combo), plugin)).toEqual(inPlugin);
  });

  it('plays notes and toggles the transport only on the first press, not on key repeat', () => {
    expect(keyAction(press('z', true), standalone)).toBeNull();
    expect(keyAction(press('Space', true), standalone)).toBeNull();
    expect(keyAction(press('ArrowRight', true), standalone)).toEqual({ kind: 'move', direction: 'right' });
  });

  it('ignores every key while a dialog is open, except that nothing opens Settings over it', () => {
    const dialog = { ...standalone, dialogOpen: true };
    for (const [combo] of table) expect(keyAction(press(combo), dialog)).toBeNull();
  });

  it('ignores keys typed into text fields, except Cmd or Ctrl with ","', () => {
    for (const setting of [standalone, plugin]) {
      const text = { ...setting, target: 'text' as const };
      for (const [combo] of table) {
        const expected = combo.endsWith('+,') ? { kind: 'settings' } : null;
        expect(keyAction(press(combo), text)).toEqual(expected);
      }
    }
  });

  it('in sliders, other inputs and selects takes only Space (transport, or blur in the plug-in), undo and redo', () => {
    for (const [setting, space] of [
      [standalone, { kind: 'transport' }],
      [plugin, { kind: 'blur' }],
    ] as const) {
      const input = { ...setting, target: 'input' as const };
      for (const [combo] of table) {
        const other = keyAction(press(combo), setting);
        const keeps = other?.kind === 'undo' || other?.kind === 'redo' || other?.kind === 'settings';
        const expected = combo === 'Space' ? space : keeps ? other : null;
        expect(keyAction(press(combo), input), combo).toEqual(expected);
      }
      expect(keyAction(press('Ctrl+z'), input)).toEqual({ kind: 'undo' });
      expect(keyAction(press('Meta+Shift+z'), input)).toEqual({ kind: 'redo' });
      expect(keyAction(press('Ctrl+d'), input)).toBeNull();
    }
  });
});

describe('check boxes', () => {
  it('leave Space to the check box (it ticks it) and otherwise take keys like the other inputs', () => {
    for (const setting of [standalone, plugin]) {
      const check = { ...setting, target: 'check' as const };
      const input = { ...setting, target: 'input' as const };
      for (const [combo] of table) {
        const expected = combo === 'Space' ? null : keyAction(press(combo), input);
        expect(keyAction(press(combo), check), combo).toEqual(expected);
      }
    }
    expect(keyUpAction(press('Space'), { ...standalone, target: 'check' })).toBeNull();
    expect(keyUpAction(press('z'), { ...standalone, target: 'check' })).toEqual({ kind: 'release', key: 'z' });
  });

  it.each([
    ['a check box', { tagName: 'INPUT', type: 'checkbox' }, 'check'],
    ['a slider', { tagName: 'INPUT', type: 'range' }, 'input'],
    ['a radio', { tagName: 'INPUT', type: 'radio' }, 'input'],
    ['a select', { tagName: 'SELECT' }, 'input'],
    ['a number field', { tagName: 'INPUT', type: 'number' }, 'text'],
    ['a text area', { tagName: 'TEXTAREA' }, 'text'],
    ['editable content', { tagName: 'DIV', isContentEditable: true }, 'text'],
    ['a button', { tagName: 'BUTTON' }, 'other'],
    ['nothing', null, 'other'],
  ])('a key typed in %s counts as %s', (_, element, where) => {
    expect(keyTargetOf(element as unknown as EventTarget | null)).toBe(where);
  });
});

describe('key release', () => {
  it('releases the note of a note key wherever the focus is, and swallows Space outside text fields', () => {
    expect(keyUpAction(press('z'), standalone)).toEqual({ kind: 'release', key: 'z' });
    expect(keyUpAction(press('Z'), { ...standalone, target: 'text' })).toEqual({ kind: 'release', key: 'z' });
    expect(keyUpAction(press('Space'), standalone)).toEqual({ kind: 'swallow' });
    expect(keyUpAction(press('Space'), { ...standalone, target: 'text' })).toBeNull();
    expect(keyUpAction(press('q'), standalone)).toBeNull();
  });

  it('does nothing inside the plug-in', () => {
    expect(keyUpAction(press('z'), plugin)).toBeNull();
    expect(keyUpAction(press('Space'), plugin)).toBeNull();
  });
});
