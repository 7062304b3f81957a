// Moving the selection with the arrow keys.
import type { ArrowDirection } from './keymap';
import type { TableShape } from '$lib/audition/positions';

/**
 * The frame an arrow key moves to, or null for no move: left −1 and right +1;
 * up and down ± cols on grids and volumes, ± 1 on rows. On a volume the move
 * happens only when the new index stays in the current layer. The result is
 * clamped to the table.
 */
export function arrowTarget(selected: number, direction: ArrowDirection, shape: TableShape, frameCount: number): number | null {
  if (frameCount <= 0) return null;
  const twoD = shape.rows > 1 || shape.layers > 1;
  const vertical = twoD ? shape.cols : 1;
  const step = { left: -1, right: 1, up: -vertical, down: vertical }[direction];
  const next = selected + step;
  if (shape.layers > 1) {
    const layerSize = shape.cols * shape.rows;
    if (Math.floor(next / layerSize) !== Math.floor(selected / layerSize) || next < 0) return null;
  }
  return Math.min(frameCount - 1, Math.max(0, next));
}
