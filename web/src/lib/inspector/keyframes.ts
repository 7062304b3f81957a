// The Keyframes section's hints.
import { findLattice } from '$lib/table/fills';

export const rowKeysHint =
  'Keyframes stay fixed; the frames between them are morphs. Press K or click a frame’s ◆ to key it. Each gap between keyframes gets a' +
  ' ' +
  'chip on the frame strip: click it to fill the gap, and again to set its timing and morph style.';

/** The hint on grids and volumes, naming the fill the keys give. */
export function gridKeysHint(keys: readonly boolean[], cols: number, rows: number, volume: boolean): string {
  const base = 'Keyframes stay fixed; Fill rebuilds every other frame by morphing between them. Press K or double-click a cell to key it';
  const keyed = keys.filter(Boolean).length;
  if (keyed < 2) return `${base}.`;
  const fill =
    findLattice(keys, cols, rows) !== null ? `lattice, ${volume ? 'trilinear' : 'bilinear'} fill` : 'scattered, distance-weighted fill';
  return `${base} · ${fill}.`;
}

export const filledText = 'Filled between keyframes';
export const fillingLabel = 'Filling between keyframes…';
