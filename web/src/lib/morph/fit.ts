// Fitting morph sources to one grid, and spreading the fitted grids over the
// layers of a volume, each cell morphed from its neighbouring sources.
import { fitFramesToSize } from '$lib/import/importFile';
import { resizeGrid, spreadKeyframes } from '$lib/table/fills';
import type { Frame } from '$lib/table/frames';
import type { SourceTable } from './readTableFile';

/** The source as `cols` × `rows` frames of `frameSize` samples. */
export function fitTableToGrid(table: SourceTable, cols: number, rows: number, frameSize: number, spectral: boolean): Frame[] {
  const frames = fitFramesToSize(table.frames, frameSize);
  if (table.cols === cols && table.rows === rows) return frames;
  if (table.rows === 1) {
    // A row is spread along the grid in reading order.
    return spreadKeyframes(frames, frames.map(() => false), cols * rows, spectral).frames;
  }
  return resizeGrid(frames, frames.map(() => true), table.cols, table.rows, cols, rows, spectral).frames;
}

export interface Volume {
  frames: Frame[];
  keys: boolean[];
}

/**
 * The grids (one per source, in order) as layers of a volume: source k of S sits
 * on layer round(k × (layers − 1) / (S − 1)), keyed; the layers between are
 * morphed cell by cell.
 */
export function spreadGridsOverLayers(grids: readonly Frame[][], layers: number, spectral: boolean): Volume {
  const cells = grids[0]?.length ?? 0;
  if (grids.some((grid) => grid.length !== cells)) throw new Error('The tables were fitted to different grids.');
  const frames = new Array<Frame>(cells * layers);
  const keys = new Array<boolean>(cells * layers).fill(false);
  for (let o = 0; o < cells; o++) {
    const column = grids.map((grid) => grid[o]);
    const spread = spreadKeyframes(column, column.map(() => true), layers, spectral);
    for (let t = 0; t < layers; t++) {
      frames[t * cells + o] = spread.frames[t];
      keys[t * cells + o] = spread.keys[t];
    }
  }
  return { frames, keys };
}

export const maxMorphSources = 6;
export const maxMorphFrames = 4096;
export const maxMorphNameLength = 60;

/** The volume's name: the sources' names joined by arrows, or "Morph of N tables" when that is too long. */
export function morphName(names: readonly string[]): string {
  const joined = names.join(' → ');
  return joined.length > maxMorphNameLength ? `Morph of ${names.length} tables` : joined;
}

/** The layer each source sits on. */
export function sourceLayers(sources: number, layers: number): number[] {
  return Array.from({ length: sources }, (_, k) => (sources <= 1 ? 0 : Math.round((k * (layers - 1)) / (sources - 1))));
}
