// Where a popover opens beside the control it belongs to, so that it shows
// whole in the window. Pure.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type PopoverSide = 'below' | 'above' | 'left';
export type PopoverAlign = 'start' | 'center' | 'end';

export interface PopoverPlace {
  left: number;
  top: number;
  side: PopoverSide;
}

export interface PopoverOptions {
  /** The sides to try, in order. */
  sides?: readonly PopoverSide[];
  /** Below or above: the anchor's edge the popover lines up with. */
  align?: PopoverAlign;
  gap?: number;
  margin?: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));

/**
 * The place of a popover of `size` beside `anchor` in a window of `view`: the
 * first side where it shows whole; failing all, below or above (where there is
 * more room), pulled inside the window even if it then covers its anchor.
 */
export function placePopover(
  anchor: Box,
  size: { width: number; height: number },
  view: { width: number; height: number },
  { sides = ['below', 'above'], align = 'end', gap = 4, margin = 8 }: PopoverOptions = {},
): PopoverPlace {
  const across =
    align === 'start'
      ? anchor.left
      : align === 'center'
        ? anchor.left + (anchor.width - size.width) / 2
        : anchor.left + anchor.width - size.width;
  const left = clamp(across, margin, Math.max(margin, view.width - margin - size.width));
  const lowest = view.height - margin - size.height;
  const at: Record<PopoverSide, PopoverPlace> = {
    below: { left, top: anchor.top + anchor.height + gap, side: 'below' },
    above: { left, top: anchor.top - gap - size.height, side: 'above' },
    left: { left: anchor.left - gap - size.width, top: clamp(anchor.top, margin, Math.max(margin, lowest)), side: 'left' },
  };
  const fits = (p: PopoverPlace) =>
    p.left >= margin - 0.5 && p.left + size.width <= view.width - margin + 0.5 && p.top >= margin - 0.5 && p.top <= lowest + 0.5;
  for (const side of sides) if (fits(at[side])) return at[side];
  const roomBelow = view.height - (anchor.top + anchor.height);
  const fallback = roomBelow >= anchor.top ? at.below : at.above;
  return { ...fallback, top: clamp(fallback.top, margin, Math.max(margin, lowest)) };
}
