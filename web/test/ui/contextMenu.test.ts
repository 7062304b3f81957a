import { describe, expect, it } from 'vitest';
import { menuPlacement, nextEnabled, type MenuItem } from '$lib/ui/contextMenu.svelte';

describe('context menu', () => {
  it('stays 6 px inside the window, moved left and up just enough', () => {
    expect(menuPlacement(100, 100, 200, 150, 1180, 760)).toEqual({ left: 100, top: 100 });
    expect(menuPlacement(1170, 750, 200, 150, 1180, 760)).toEqual({ left: 1180 - 6 - 200, top: 760 - 6 - 150 });
    expect(menuPlacement(2, 3, 200, 150, 1180, 760)).toEqual({ left: 6, top: 6 });
    expect(menuPlacement(50, 50, 2000, 150, 1180, 760).left).toBe(6);
  });

  it('moves focus cyclically over the enabled items', () => {
    const noop = () => {};
    const items: MenuItem[] = [
      { heading: 'Shape' },
      { label: 'Sine', action: noop },
      { separator: true },
      { label: 'Paste wave', action: noop, disabled: true },
      { label: 'Clear', action: noop },
    ];
    expect(nextEnabled(items, -1, 1)).toBe(1);
    expect(nextEnabled(items, 1, 1)).toBe(4);
    expect(nextEnabled(items, 4, 1)).toBe(1);
    expect(nextEnabled(items, 1, -1)).toBe(4);
    expect(nextEnabled([{ heading: 'x' }, { separator: true }], -1, 1)).toBe(-1);
  });
});
