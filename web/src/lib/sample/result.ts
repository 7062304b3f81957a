// What a dialog makes: frames laid out as a row, grid or volume, or the reason it could not.
import type { Frame } from '$lib/table/frames';

export interface DialogResult {
  frames: Frame[];
  cols: number;
  rows: number;
  layers: number;
  /** Why there are no frames; null when there are. */
  error: string | null;
}

export function layoutResult(frames: Frame[], rows = 1, layers = 1): DialogResult {
  return { frames, cols: Math.max(1, Math.floor(frames.length / (rows * layers))), rows, layers, error: null };
}

export function failedResult(error: string): DialogResult {
  return { frames: [], cols: 0, rows: 1, layers: 1, error };
}

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Runs the steps `make` gives, turning any failure into the result's error text. */
export function* guardedSteps(make: () => Generator<void, DialogResult, undefined>): Generator<void, DialogResult, undefined> {
  try {
    return yield* make();
  } catch (error) {
    return failedResult(errorText(error));
  }
}

/** The frames of one layer of a result (the last layer when `layer` is past it). */
export function layerFrames(result: DialogResult, layer: number): Frame[] {
  const size = result.cols * result.rows;
  const z = Math.min(Math.max(0, layer), Math.max(0, result.layers - 1));
  return result.frames.slice(z * size, (z + 1) * size);
}

/** The cell of a layer under a scan position (fractions 0..1), as an index within the layer. */
export function cellAtPosition(position: { x: number; y: number }, cols: number, rows: number): number {
  const x = cols > 1 ? Math.round(Math.min(1, Math.max(0, position.x)) * (cols - 1)) : 0;
  const y = rows > 1 ? Math.round(Math.min(1, Math.max(0, position.y)) * (rows - 1)) : 0;
  return y * cols + x;
}
