// Geometry of the grid view: one cell per frame of a layer, with optional strips of
// column and row numbers, hit testing and the audition crosshair. Pure.
import { clamp } from '$lib/canvas';

export const cellGap = 3;
export const stripLeft = 18;
export const stripTop = 15;

export interface GridLayout {
  width: number;
  height: number;
  cols: number;
  rows: number;
  left: number;
  top: number;
  cellW: number;
  cellH: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function gridLayout(width: number, height: number, cols: number, rows: number, strips: boolean): GridLayout {
  const c = Math.max(1, Math.floor(cols) || 1);
  const r = Math.max(1, Math.floor(rows) || 1);
  const left = strips ? stripLeft : 0;
  const top = strips ? stripTop : 0;
  return {
    width,
    height,
    cols: c,
    rows: r,
    left,
    top,
    cellW: (width - left - cellGap * (c + 1)) / c,
    cellH: (height - top - cellGap * (r + 1)) / r,
  };
}

export function cellRect(g: GridLayout, col: number, row: number): Rect {
  return { x: g.left + cellGap + col * (g.cellW + cellGap), y: g.top + cellGap + row * (g.cellH + cellGap), w: g.cellW, h: g.cellH };
}

/** Column and row whose cell contains (x, y); null in a gap or outside. */
export function cellAt(g: GridLayout, x: number, y: number): { col: number; row: number } | null {
  if (g.cellW <= 0 || g.cellH <= 0) return null;
  const fx = (x - g.left - cellGap) / (g.cellW + cellGap);
  const fy = (y - g.top - cellGap) / (g.cellH + cellGap);
  const col = Math.floor(fx);
  const row = Math.floor(fy);
  if (col < 0 || row < 0 || col >= g.cols || row >= g.rows) return null;
  if ((fx - col) * (g.cellW + cellGap) > g.cellW || (fy - row) * (g.cellH + cellGap) > g.cellH) return null;
  return { col, row };
}

/** The nearest column and row to (x, y), for drags that pass over gaps. */
export function nearestCell(g: GridLayout, x: number, y: number): { col: number; row: number } {
  const col = Math.floor((x - g.left - cellGap / 2) / (g.cellW + cellGap));
  const row = Math.floor((y - g.top - cellGap / 2) / (g.cellH + cellGap));
  return { col: clamp(col, 0, g.cols - 1), row: clamp(row, 0, g.rows - 1) };
}

export type StripHit = { kind: 'all'; index: 0 } | { kind: 'col' | 'row'; index: number };

/** A press on the strips: the corner ("all"), a column number or a row number; null elsewhere. */
export function stripAt(g: GridLayout, x: number, y: number): StripHit | null {
  if (g.left === 0 && g.top === 0) return null;
  const inTop = y < g.top;
  const inLeft = x < g.left;
  if (inTop && inLeft) return { kind: 'all', index: 0 };
  if (inTop) {
    const col = nearestCell(g, x, g.top + cellGap).col;
    return x >= g.left ? { kind: 'col', index: col } : null;
  }
  if (inLeft) return { kind: 'row', index: nearestCell(g, g.left + cellGap, y).row };
  return null;
}

/** Centres of the first and last cell along each axis. */
function centres(g: GridLayout) {
  const first = cellRect(g, 0, 0);
  const last = cellRect(g, g.cols - 1, g.rows - 1);
  return {
    x0: first.x + first.w / 2,
    x1: last.x + last.w / 2,
    y0: first.y + first.h / 2,
    y1: last.y + last.h / 2,
  };
}

/** The audition point: position 0 … 1 from the first cell's centre to the last's. */
export function crosshairPoint(g: GridLayout, position: { x: number; y: number }): { x: number; y: number } {
  const c = centres(g);
  return { x: c.x0 + clamp(position.x, 0, 1) * (c.x1 - c.x0), y: c.y0 + clamp(position.y, 0, 1) * (c.y1 - c.y0) };
}

/** The position (0 … 1 each) under a pointer; an axis of one cell gives 0. */
export function positionAt(g: GridLayout, x: number, y: number): { x: number; y: number } {
  const c = centres(g);
  const along = (v: number, a: number, b: number) => (b - a > 1e-9 ? clamp((v - a) / (b - a), 0, 1) : 0);
  return { x: along(x, c.x0, c.x1), y: along(y, c.y0, c.y1) };
}

/** Half-size of a keyframe diamond and its centre, (size + 3) px in from the cell's top-right corner. */
export function keyDiamond(cell: Rect): { cx: number; cy: number; size: number } {
  const size = clamp(cell.h / 7, 3.5, 6);
  return { cx: cell.x + cell.w - (size + 3), cy: cell.y + size + 3, size };
}

export const gridStripTitle = 'Click a row or column number to select it · Shift extends · ⌘ adds/removes · corner selects all';
export const gridPositionTitle =
  'Click to select · double-click to toggle a keyframe · drag to move the audition position · click a row/column number to select it';
