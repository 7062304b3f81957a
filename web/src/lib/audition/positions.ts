// Audition positions (X, Y, Z, each 0-1) and the table cells they point at.
import { indexOf } from '$lib/table/frames';

export interface TableShape {
  cols: number;
  rows: number;
  layers: number;
}

export interface Positions {
  x: number;
  y: number;
  z: number;
}

export const octaveRange = [0, 7] as const;
export const startOctave = 3;

/** The note of the octave's C: 12 × (octave + 1). */
export function octaveBase(octave: number): number {
  return 12 * (octave + 1);
}

export function stepOctave(octave: number, step: number): number {
  return Math.min(octaveRange[1], Math.max(octaveRange[0], octave + step));
}

const unit = (v: number) => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);
const along = (v: number, count: number) => (count > 1 ? Math.round(unit(v) * (count - 1)) : 0);

/**
 * The frame the positions point at: column round(x × (cols − 1)), row
 * likewise, and the layer from z when one is given and the table has layers,
 * else the current layer.
 */
export function cellAt(p: { x: number; y: number; z?: number }, shape: TableShape, currentLayer: number): number {
  const x = along(p.x, shape.cols);
  const y = along(p.y, shape.rows);
  const z = p.z !== undefined && shape.layers > 1 ? along(p.z, shape.layers) : currentLayer;
  return indexOf(x, y, z, shape.cols, shape.rows);
}

/** The positions of a frame's cell: column ÷ (cols − 1) and likewise (0 on a single line). */
export function positionsOf(index: number, shape: TableShape): Positions {
  const layerSize = shape.cols * shape.rows;
  const r = index % layerSize;
  const frac = (n: number, count: number) => (count > 1 ? n / (count - 1) : 0);
  return {
    x: frac(r % shape.cols, shape.cols),
    y: frac(Math.floor(r / shape.cols), shape.rows),
    z: frac(Math.floor(index / layerSize), shape.layers),
  };
}
