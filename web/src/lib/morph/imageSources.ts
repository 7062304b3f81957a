// Image sources of the Morph dialog: each picture read as a grid in its own worker.
import { ImageGridReader } from '$lib/image/gridReader';
import type { GridReader } from './morphModel.svelte';

export function openImageReader(file: File): GridReader {
  return new ImageGridReader(file);
}
