// The size picker's words and choices: the trigger's summary, the modes, the row
// counts, the 12 × 12 matrix of grid sizes, the size selects and the note that
// says what the last pick did to the table.
import type { Shape } from '$lib/table/reshape';
import { plural } from '$lib/text/plural';

export type SizeMode = '1d' | '2d' | '3d';

export const pickerTitle = "Change how many frames the table has and how they're arranged: a row, a grid or a volume";

export const sizeModes: readonly { mode: SizeMode; label: string; title: string }[] = [
  { mode: '1d', label: 'Row', title: 'One row of frames, scanned left to right (1D)' },
  { mode: '2d', label: 'Grid', title: 'Columns × rows, scanned on two axes (2D)' },
  { mode: '3d', label: 'Volume', title: 'Columns × rows × layers: a stack of grids, scanned on three axes (3D)' },
];

export const matrixSize = 12;
/** Layers of a new volume made from a row or a grid. */
export const newVolumeLayers = 4;
/** Columns and rows a grid or volume starts from when the table is a row. */
export const fromRowSize = 8;
export const volumeFrameLimit = 1024;

export const countOf = (s: Shape) => s.cols * s.rows * s.layers;
export const isRowShape = (s: Shape) => s.rows === 1 && s.layers === 1;
export const sameShape = (a: Shape, b: Shape) => a.cols === b.cols && a.rows === b.rows && a.layers === b.layers;

export function modeOf(s: Shape): SizeMode {
  return s.layers > 1 ? '3d' : s.rows > 1 ? '2d' : '1d';
}

/** The trigger's summary. */
export function shapeSummary(s: Shape): string {
  const count = countOf(s);
  if (s.layers > 1) return `${s.cols} × ${s.rows} × ${s.layers} volume · ${count}`;
  if (s.rows > 1) return `${s.cols} × ${s.rows} grid · ${plural(count, 'frame')}`;
  return `1 row · ${plural(count, 'frame')}`;
}

/** The shape in the busy label: "8 × 8 × 4", "8 × 8" or "64 frames". */
export function shapeText(s: Shape): string {
  if (s.layers > 1) return `${s.cols} × ${s.rows} × ${s.layers}`;
  if (s.rows > 1) return `${s.cols} × ${s.rows}`;
  return plural(s.cols, 'frame');
}

export function resizingLabel(s: Shape): string {
  return `Resizing to ${shapeText(s)}…`;
}

const rowCounts = [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024];

/** Row counts offered: the fixed ones, the count when the picker opened and the current count. */
export function rowCountChoices(remembered: number, current: number): number[] {
  return [...new Set([...rowCounts, remembered, current])].sort((a, b) => a - b);
}

/** Largest columns and rows in a mode. */
export function sizeMax(mode: SizeMode): number {
  return mode === '3d' ? 16 : 32;
}

export const range = (from: number, to: number): number[] => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i);

/** Matrix cell (column c, row r, from 0): (c + 1) × max(2, r + 1), so the first matrix row also means 2 rows. */
export function matrixShape(c: number, r: number, mode: SizeMode, table: Shape): Shape {
  return { cols: c + 1, rows: Math.max(2, r + 1), layers: mode === '3d' ? volumeLayers(table) : 1 };
}

/** A new volume keeps the table's layers, else takes 4. */
export function volumeLayers(table: Shape): number {
  return table.layers > 1 ? table.layers : newVolumeLayers;
}

/** What hovering a matrix cell shows, e.g. "4 × 3 ·" or "4 × 3 × 4 ·". */
export function hoverText(c: number, r: number, mode: SizeMode, table: Shape): string {
  const base = `${c + 1} × ${Math.max(1, r) + 1}`;
  return `${mode === '3d' ? `${base} × ${volumeLayers(table)}` : base} ·`;
}

/**
 * Whether a matrix cell is lit: every cell up to the hovered one (from the second
 * matrix row down), or without hovering the table's own size when the mode is its own.
 */
export function cellLit(c: number, r: number, hover: { c: number; r: number } | null, mode: SizeMode, table: Shape): boolean {
  if (r < 1) return false;
  if (hover !== null) return c <= hover.c && r <= Math.max(1, hover.r);
  if (mode !== modeOf(table) || mode === '1d') return false;
  return c < table.cols && r < table.rows;
}

export type SizeField = 'cols' | 'rows' | 'layers';

/**
 * The shape picked by changing one size select: the others keep the table's values
 * (8 columns and rows when the table is a row, 4 layers when it is not a volume),
 * capped at the mode's limit.
 */
export function selectShape(mode: SizeMode, table: Shape, field: SizeField, value: number): Shape {
  const max = sizeMax(mode);
  const row = isRowShape(table);
  const shape: Shape = {
    cols: Math.min(max, row ? fromRowSize : table.cols),
    rows: Math.min(max, row ? fromRowSize : Math.max(2, table.rows)),
    layers: mode === '3d' ? volumeLayers(table) : 1,
  };
  shape[field] = value;
  if (mode !== '3d') shape.layers = 1;
  return shape;
}

/** The warning for a volume too big for Veldra, or null. */
export function volumeWarning(s: Shape): string | null {
  const count = countOf(s);
  return s.layers > 1 && count > volumeFrameLimit ? `Veldra plays volumes of up to 1024 frames; this one has ${count}.` : null;
}

export interface RememberedShape extends Shape {
  /** The table had two or more keyframes when the picker opened. */
  keyed: boolean;
}

/** The note under the picker: what the last pick did. */
export function pickerNote(remembered: RememberedShape, now: Shape, spectral: boolean): string {
  if (sameShape(remembered, now)) return 'Pick a size; the table changes right away.';
  const style = spectral ? 'spectral' : 'crossfade';
  const nowRow = isRowShape(now);
  const wasRow = isRowShape(remembered);
  if (countOf(now) === countOf(remembered) && (nowRow || wasRow)) {
    return nowRow ? 'Rows and layers joined end to end. Nothing recalculated.' : 'Frames rewrapped in order. Nothing recalculated.';
  }
  if (nowRow || wasRow) {
    return `${remembered.keyed ? 'Keyframes' : 'Frames'} spread over ${countOf(now)} and the gaps morphed (${style}).`;
  }
  const parts: string[] = [];
  if (now.cols !== remembered.cols || now.rows !== remembered.rows) parts.push('each layer resized as a grid');
  if (now.layers > remembered.layers) parts.push('new layers morphed between the old');
  else if (now.layers < remembered.layers) parts.push('layers resampled');
  const text = `${parts.join(', then ')} (${style}).`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export const modeNote = (mode: SizeMode): string =>
  mode === '3d' ? 'Columns × rows × layers. X, Y and Z scan them; edit one layer at a time.' : 'Columns × rows. X scans across, Y down.';
