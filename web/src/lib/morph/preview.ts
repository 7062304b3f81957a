// The Morph dialog's preview cell: where a held cell sits in the audio engine's
// position space, and which cell the engine's scan position is over.

export interface Cell {
  col: number;
  row: number;
}

const along = (i: number, n: number) => (n > 1 ? i / (n - 1) : 0);

/** The cell's position (0..1 on each axis; 0 for a single column or row). */
export function cellPosition(cell: Cell, cols: number, rows: number): { x: number; y: number } {
  return { x: along(cell.col, cols), y: along(cell.row, rows) };
}

/** The cell nearest a position. */
export function cellAtPosition(position: { x: number; y: number }, cols: number, rows: number): Cell {
  const clamp = (v: number, n: number) => Math.min(n - 1, Math.max(0, Math.round(v * (n - 1))));
  return { col: clamp(position.x, cols), row: clamp(position.y, rows) };
}

/** "Playing frame 3, 2, 5": column, row and layer counted from 1. */
export function playingText(cell: Cell, layer: number): string {
  return `Playing frame ${cell.col + 1}, ${cell.row + 1}, ${layer + 1}`;
}
