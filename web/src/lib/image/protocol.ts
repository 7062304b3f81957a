// Messages between the page and the image worker. The worker holds one image at a time.
import type { Orientation } from './settings';

/** How the held image was decoded: scaled to the working width, at full size, or by the page itself. */
export type DecodeRoad = 'resize' | 'full' | 'img';

export type ToImageWorker =
  | { type: 'load'; blob: Blob }
  | { type: 'bitmap'; bitmap: ImageBitmap }
  | { type: 'luma'; req: number; width: number; height: number; orientation: Orientation }
  | { type: 'close' };

export type FromImageWorker =
  | { type: 'loaded'; width: number; height: number; ms: number; via: DecodeRoad }
  | { type: 'luma'; req: number; map: Float32Array; ms: number }
  | { type: 'error'; message: string };

/** Pictures are decoded scaled to this width, the height in proportion. */
export const decodeWidth = 2048;

/** Rasterizing larger than this is refused: the page never asks for more than 1024 lines of 4096 values. */
export const maxLumaValues = 4096 * 4096;
