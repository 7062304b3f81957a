// Small table utilities shared by the model, the fills and the tools.

/** One single cycle of `frameSize` samples. Frames are never changed in place. */
export type Frame = Float32Array;

/** Frame sizes offered by the inspector, the sample and image dialogs and export. */
export const frameSizes: readonly number[] = [256, 512, 1024, 2048, 4096];

/**
 * The sizes a frame-size select offers while it shows `size`: the page's frame
 * sizes, with `size` in its place among them when it is another (a table read
 * from a file may have any frame size).
 */
export function frameSizeChoices(size: number): readonly number[] {
  return frameSizes.includes(size) ? frameSizes : [...frameSizes, size].sort((a, b) => a - b);
}

/** A frame, row, column or layer count: a whole number of at least 1. */
export function isCount(n: unknown): n is number {
  return typeof n === 'number' && Number.isInteger(n) && n >= 1;
}

export interface CellCoords {
  x: number;
  y: number;
  z: number;
}

/** Cuts a flat array into copies of `size` samples each; a partial tail is dropped. */
export function splitFrames(flat: Float32Array, size: number): Frame[] {
  const frames: Frame[] = [];
  if (!(size >= 1)) return frames;
  for (let at = 0; at + size <= flat.length; at += size) frames.push(flat.slice(at, at + size));
  return frames;
}

/** The frames back to back; the length is the first frame's length times the count. */
export function flattenFrames(frames: readonly Frame[]): Float32Array {
  if (frames.length === 0) return new Float32Array(0);
  const size = frames[0].length;
  const flat = new Float32Array(size * frames.length);
  frames.forEach((frame, i) => flat.set(frame.length === size ? frame : frame.subarray(0, size), i * size));
  return flat;
}

/** Column, row and layer of a frame index in a table of `cols` × `rows` per layer. */
export function cellOf(index: number, cols: number, rows: number): CellCoords {
  const layerSize = cols * rows;
  const r = index % layerSize;
  return { x: r % cols, y: Math.floor(r / cols), z: Math.floor(index / layerSize) };
}

/** Frame index of a cell: (z × rows + y) × cols + x. */
export function indexOf(x: number, y: number, z: number, cols: number, rows: number): number {
  return (z * rows + y) * cols + x;
}
