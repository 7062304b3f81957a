// Words of the Inspector that depend on the table and its selection.
import { cellOf } from '$lib/table/frames';
import { noun, plural } from '$lib/text/plural';

export interface SelectionView {
  frameCount: number;
  cols: number;
  rows: number;
  layers: number;
  selected: number;
  targets: readonly number[];
  multi: boolean;
}

/** Every frame is a target and there is more than one. */
export function everyFrame(t: SelectionView): boolean {
  return t.frameCount > 1 && t.targets.length >= t.frameCount;
}

/** "every frame", "the 5 selected frames" or "this frame". */
export function scopeText(t: SelectionView): string {
  if (everyFrame(t)) return 'every frame';
  if (t.multi) return `the ${t.targets.length} selected ${noun(t.targets.length, 'frame')}`;
  return 'this frame';
}

/** The focused frame: "column, row, layer" on volumes, "column, row" on grids, the frame number on rows (1-based). */
export function positionText(t: Pick<SelectionView, 'cols' | 'rows' | 'layers' | 'selected'>): string {
  if (t.rows <= 1 && t.layers <= 1) return String(t.selected + 1);
  const { x, y, z } = cellOf(t.selected, t.cols, t.rows);
  return t.layers > 1 ? `${x + 1}, ${y + 1}, ${z + 1}` : `${x + 1}, ${y + 1}`;
}

/** "All 64", "5 frames" or "Frame 4, 4, 2". */
export function selectionHeader(t: SelectionView): string {
  if (everyFrame(t)) return `All ${t.frameCount}`;
  if (t.multi) return plural(t.targets.length, 'frame');
  return `Frame ${positionText(t)}`;
}
