// Where a dialog sits in the window. Pure.

/** The room a dialog keeps from the window's edges. */
export const dialogMargin = 12;

/**
 * The top of a dialog `height` px high in a window `view` px high. A dialog
 * opens centred (`top` null); as its content grows or shrinks it keeps its top
 * edge, moving up only as far as it must to stay inside the window.
 */
export function dialogTop(top: number | null, height: number, view: number, margin = dialogMargin): number {
  if (top === null) return Math.max(margin, (view - height) / 2);
  return Math.max(margin, Math.min(top, view - margin - height));
}
