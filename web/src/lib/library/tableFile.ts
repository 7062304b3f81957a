// The bytes of a library file for the current table: a 32-bit float WAV at
// 44,100 Hz with the frame-size tag (and the grid or volume shape when the table
// has one), or a float Surge .wt for a ".wt" path.
import { encodeSurge, encodeWav } from '$lib/lumencore';
import { flattenFrames } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { isSurgeName } from './paths';

export const libraryRate = 44100;
export const libraryBits = 32;

export function encodeTableFile(path: string, table: TableModel): Uint8Array {
  const samples = flattenFrames(table.frames);
  if (isSurgeName(path)) return encodeSurge(samples, table.frameSize, false);
  const shaped = table.is2D;
  return encodeWav(samples, table.frameSize, libraryRate, libraryBits, true, shaped ? table.rows : 0, shaped ? table.layers : 0);
}
