import { describe, expect, it } from 'vitest';
import { belowEdge, PointerHold } from '$lib/ui/pointerHold.svelte';

describe('holding content above the pointer', () => {
  it('holds only while the pointer is over what a change at the edge would move', () => {
    const column = { left: 900, right: 1200 };
    expect(belowEdge(1000, 500, column, 480)).toBe(true);
    expect(belowEdge(1000, 480, column, 480)).toBe(true);
    expect(belowEdge(1000, 470, column, 480)).toBe(false);
    expect(belowEdge(800, 600, column, 480)).toBe(false);
    expect(belowEdge(1201, 600, column, 480)).toBe(false);
  });

  it('shows what it showed when the hold began until the pointer moves away, then the live content', () => {
    const hold = new PointerHold<string[]>();
    expect(hold.show([])).toEqual([]);
    hold.holding = true;
    expect(hold.show(['X'])).toEqual([]);
    expect(hold.show(['X', 'Y'])).toEqual([]);
    hold.holding = false;
    expect(hold.show(['X', 'Y'])).toEqual(['X', 'Y']);
    hold.holding = true;
    expect(hold.show([])).toEqual(['X', 'Y']);
  });

  it('shows the live content when it has shown nothing yet', () => {
    const hold = new PointerHold<number>();
    hold.holding = true;
    expect(hold.show(3)).toBe(3);
    expect(hold.show(4)).toBe(3);
  });
});
