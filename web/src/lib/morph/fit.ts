// Fitting morph sources to one grid, and spreading the fitted grids over the
// layers of a volume, each cell morphed from its neighbouring sources.
import { fitFramesToSize } from '$lib/import/importFile';
import { resizeGrid, spreadKeyframes } from '$lib/table/fills';
import type { Frame } from '$lib/table/frames';
import type { SourceTable } from './readTableFile';
import { plural } from '$lib/text/plural';

/** The source as `cols` × `rows` frames of `frameSize` samples. */
export function fitTableToGrid(table: SourceTable, cols: number, rows: number, frameSize: number, spectral: boolean): Frame[] {
  const frames = fitFramesToSize(table.frames, frameSize);
  if (table.cols === cols && table.rows === rows) return frames;
  if (table.rows === 1) {
    // A row is spread along the grid in reading order.
    return spreadKeyframes(
      frames,
      frames.map(() => false),
      cols * rows,
      spectral,
    ).frames;
  }
  return resizeGrid(
    frames,
    frames.map(() => true),
    table.cols,
    table.rows,
    cols,
    rows,
    spectral,
  ).frames;
}

export interface Volume {
  frames: Frame[];
  keys: boolean[];
}

function emptyVolume(grids: readonly Frame[][], layers: number): { volume: Volume; cells: number } {
  const cells = grids[0]?.length ?? 0;
  if (grids.some((grid) => grid.length !== cells)) throw new Error('The tables were fitted to different grids.');
  return { volume: { frames: new Array<Frame>(cells * layers), keys: new Array<boolean>(cells * layers).fill(false) }, cells };
}

/** Morphs one cell through the layers: that cell's frame of every source, keyed, spread over the layers. */
function spreadCell(grids: readonly Frame[][], layers: number, spectral: boolean, volume: Volume, cells: number, o: number): void {
  const column = grids.map((grid) => grid[o]);
  const spread = spreadKeyframes(
    column,
    column.map(() => true),
    layers,
    spectral,
  );
  for (let t = 0; t < layers; t++) {
    volume.frames[t * cells + o] = spread.frames[t];
    volume.keys[t * cells + o] = spread.keys[t];
  }
}

/**
 * The grids (one per source, in order) as layers of a volume: source k of S sits
 * on layer round(k × (layers − 1) / (S − 1)), keyed; the layers between are
 * morphed cell by cell.
 */
export function spreadGridsOverLayers(grids: readonly Frame[][], layers: number, spectral: boolean): Volume {
  const { volume, cells } = emptyVolume(grids, layers);
  for (let o = 0; o < cells; o++) spreadCell(grids, layers, spectral, volume, cells, o);
  return volume;
}

/** How long the page works on a volume before it lets the page paint and take input. */
export const volumeSliceMs = 12;

/**
 * The same volume made a slice at a time: after each slice of work `pause` is
 * awaited, and a false answer abandons the volume (null).
 */
export async function spreadGridsOverLayersInSlices(
  grids: readonly Frame[][],
  layers: number,
  spectral: boolean,
  pause: () => Promise<boolean>,
  now: () => number = () => performance.now(),
): Promise<Volume | null> {
  const { volume, cells } = emptyVolume(grids, layers);
  let sliceStart = now();
  for (let o = 0; o < cells; o++) {
    spreadCell(grids, layers, spectral, volume, cells, o);
    if (o + 1 < cells && now() - sliceStart > volumeSliceMs) {
      if (!(await pause())) return null;
      sliceStart = now();
    }
  }
  return volume;
}

export const maxMorphSources = 6;
export const maxMorphFrames = 4096;
export const maxMorphNameLength = 60;

/** The volume's name: the sources' names joined by arrows, or "Morph of N tables" when that is too long. */
export function morphName(names: readonly string[]): string {
  const joined = names.join(' → ');
  return joined.length > maxMorphNameLength ? `Morph of ${plural(names.length, 'table')}` : joined;
}

/** The layer each source sits on. */
export function sourceLayers(sources: number, layers: number): number[] {
  return Array.from({ length: sources }, (_, k) => (sources <= 1 ? 0 : Math.round((k * (layers - 1)) / (sources - 1))));
}
