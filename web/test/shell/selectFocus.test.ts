// After a change a select gives the focus back when the pointer picked the choice,
// and keeps it when a key stepped to it, so that the next key steps on.
import { describe, expect, it } from 'vitest';
import { notePress, onShellChange } from '$lib/shell/commands';

/** A change event on an element of that tag, after a press of that kind: answers whether the element lost the focus. */
function changeAfter(press: 'keydown' | 'pointerdown', tagName: string): boolean {
  notePress({ type: press } as Event);
  let blurred = false;
  onShellChange({ target: { tagName, blur: () => (blurred = true) } } as unknown as Event);
  return blurred;
}

describe('the focus after a change', () => {
  it.each([
    ['a select picked with the pointer', 'pointerdown', 'SELECT', true],
    ['a select stepped with a key', 'keydown', 'SELECT', false],
    ['a slider moved with the pointer', 'pointerdown', 'INPUT', false],
    ['a slider moved with a key', 'keydown', 'INPUT', false],
  ] as const)('%s: blurred %s', (_, press, tag, blurred) => {
    expect(changeAfter(press, tag)).toBe(blurred);
  });

  it('follows the newest press', () => {
    expect(changeAfter('keydown', 'SELECT')).toBe(false);
    expect(changeAfter('pointerdown', 'SELECT')).toBe(true);
    expect(changeAfter('keydown', 'SELECT')).toBe(false);
  });
});
