import { describe, expect, it } from 'vitest';
import { placePopover } from '$lib/ui/popoverPlace';

const view = { width: 1200, height: 760 };
const size = { width: 280, height: 460 };

describe('placing a popover beside its control', () => {
  it('opens below, lined up with the control’s right edge, when it fits there', () => {
    const anchor = { left: 900, top: 100, width: 290, height: 30 };
    expect(placePopover(anchor, size, view)).toEqual({ left: 910, top: 134, side: 'below' });
  });

  it('opens above when there is no room below', () => {
    const anchor = { left: 900, top: 600, width: 290, height: 30 };
    expect(placePopover(anchor, size, view)).toEqual({ left: 910, top: 136, side: 'above' });
  });

  it('opens to the left, inside the window, when neither below nor above has room', () => {
    const anchor = { left: 900, top: 420, width: 290, height: 30 };
    expect(placePopover(anchor, size, view, { sides: ['below', 'above', 'left'] })).toEqual({ left: 616, top: 292, side: 'left' });
  });

  it('otherwise covers its control rather than leave the window', () => {
    const anchor = { left: 900, top: 420, width: 290, height: 30 };
    const place = placePopover(anchor, size, view);
    expect(place.side).toBe('above');
    expect(place.top).toBe(8);
  });

  it.each([
    ['start', 100],
    ['center', 100 + (60 - 280) / 2],
    ['end', 8],
  ] as const)('lines up with the %s of the control, kept inside the window', (align, left) => {
    const anchor = { left: 100, top: 100, width: 60, height: 20 };
    expect(placePopover(anchor, size, view, { align }).left).toBe(Math.max(8, left));
  });
});
