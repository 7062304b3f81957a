// Pure selection geometry used by the table model.
import { cellOf, indexOf } from './frames';

export interface ModifierKeys {
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
}

export type LineKind = 'row' | 'col' | 'layer';

export interface GridShape {
  cols: number;
  rows: number;
  layers: number;
}

/** The frames of one row or column in layer `z`, or of a whole layer. */
export function lineCells(kind: LineKind, n: number, z: number, shape: GridShape): number[] {
  const { cols, rows } = shape;
  const cells: number[] = [];
  if (kind === 'row') for (let x = 0; x < cols; x++) cells.push(indexOf(x, n, z, cols, rows));
  else if (kind === 'col') for (let y = 0; y < rows; y++) cells.push(indexOf(n, y, z, cols, rows));
  else for (let k = 0; k < cols * rows; k++) cells.push(n * cols * rows + k);
  return cells;
}

/** The line number of `kind` that the frame `index` lies on. */
export function lineOf(kind: LineKind, index: number, shape: GridShape): number {
  const c = cellOf(index, shape.cols, shape.rows);
  return kind === 'row' ? c.y : kind === 'col' ? c.x : c.z;
}

/** Members that still name a frame of a table of `count` frames. */
export function withinTable(selection: ReadonlySet<number>, count: number): Set<number> {
  const kept = new Set<number>();
  for (const i of selection) if (i >= 0 && i < count) kept.add(i);
  return kept;
}

export function clampIndex(i: number, count: number): number {
  if (count <= 0 || !Number.isFinite(i)) return 0;
  return Math.min(Math.max(Math.trunc(i), 0), count - 1);
}
