// Image sources of the Morph dialog: each picture read as a grid in its own worker.
import type { GridReader } from './morphModel.svelte';

export function openImageReader(file: File): GridReader {
  return {
    grid: () => Promise.reject(new Error(`${file.name}: images can’t be read yet.`)),
    close() {},
  };
}
