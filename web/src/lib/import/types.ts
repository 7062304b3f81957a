// What an import makes of a file.
import type { Frame } from '$lib/table/frames';

/** Raw audio that the Sample dialog turns into frames. */
export interface SampleSource {
  /** The file name without its extension. */
  name: string;
  sampleRate: number;
  samples: Float32Array;
}

/** Frames of one length, with the grid shape the file gave (one row and layer when absent). */
export interface FramesResult {
  frames: Frame[];
  rows?: number;
  layers?: number;
}

export type ImportResult = FramesResult | SampleSource;

export function isSampleSource(result: ImportResult): result is SampleSource {
  return 'samples' in result;
}

export interface GridShape {
  cols: number;
  rows: number;
  layers: number;
}
