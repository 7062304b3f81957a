// Where a dialog's result goes: a new table in place of the current one, or
// frames inserted after the selected frame (row tables only, as one row).
import type { Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';
import type { Dims } from './axes';
import type { DialogResult } from './result';

export type DialogTarget = 'replace' | 'insert';

type TableShape = Pick<TableModel, 'is2D'>;

/** Inserting is possible into a one-row table, with a one-row result. */
export function canInsertInto(table: TableShape, dims: number): boolean {
  return !table.is2D && dims === 1;
}

/**
 * Chooses the target; inserting takes the table's frame size and a row. Answers
 * false (and changes nothing) when the table takes no inserted frames.
 */
export function chooseTarget(
  target: DialogTarget,
  table: TableShape & Pick<TableModel, 'frameSize'>,
  layout: { frameSize: number; dims: Dims },
): boolean {
  if (target === 'insert') {
    if (table.is2D) return false;
    layout.frameSize = table.frameSize;
    layout.dims = 1;
  }
  return true;
}

/** Puts the result's frames into the table: loaded under `name`, or inserted after the selected frame. */
export function placeResult(result: DialogResult, target: DialogTarget, table: TableModel, name: string): boolean {
  const frames: Frame[] = result.frames;
  if (result.error !== null || frames.length === 0) return false;
  if (target === 'insert') table.insert(table.selected + 1, frames);
  else table.load(name, frames, undefined, result.rows, result.layers);
  return true;
}
