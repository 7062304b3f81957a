// The phase bar's tools over the target frames, each one undo step, with the texts
// the bar shows.
import { framePhases } from '$lib/lumencore';
import type { TableModel } from '$lib/table';
import type { HarmonicsMode } from './mode.svelte';
import { minimizePeak, randomPhases, rebuildWithPhases } from './phases';
import { noun, plural } from '$lib/text/plural';

/** "this frame", or "the N selected frames" on a multi-selection. */
export const phaseScope = (table: TableModel): string =>
  table.multi ? `the ${table.targets.length} selected ${noun(table.targets.length, 'frame')}` : 'this frame';

export const phaseToolTitles = (scope: string, multi: boolean) => ({
  align: `Start every harmonic of ${scope} in step: the sharpest peaks (sound barely changes)`,
  randomize: `Random phases for ${scope}: diffuse, noise-like shapes with the same levels`,
  minimize: `Lower the peaks of ${scope} without changing the levels, then bring it back up to full: louder at the same headroom`,
  match: multi
    ? "Give the other selected frames this frame's phases, so they morph into each other smoothly"
    : 'Select several frames to give them this frame’s phases',
});

export const phaseHint = (mode: HarmonicsMode): string =>
  mode === 'phase'
    ? 'Phase shapes the wave and its peaks; on its own it barely changes the sound'
    : 'Drag across the bars to set harmonic levels';

/** The bars' title for the mode and the number of targets. */
export function barsTitle(mode: HarmonicsMode, table: TableModel): string {
  if (mode === 'phase')
    return 'Drag across the bars to set each harmonic’s phase (top +180°, center 0°, bottom −180°); levels stay as they are';
  return table.multi
    ? `Drag across the bars to set harmonic levels in all ${table.targets.length} selected ${noun(table.targets.length, 'frame')}`
    : 'Drag across the bars to set each harmonic’s level';
}

export const minimizeLabel = (scope: string): string => `Lowering peaks in ${scope}…`;

/** Every harmonic of every target starts in step (phase 0). */
export function alignTargets(table: TableModel): void {
  table.transformFrame((frame) => rebuildWithPhases(frame, new Float32Array(Math.floor(frame.length / 2))));
}

/** Random phases for every target; the seed mixes the frame's index with the time. */
export function randomizeTargets(table: TableModel, now: number = Date.now()): void {
  table.transformFrame((frame, index) => randomPhases(frame, index + 1 + (Math.floor(now) % 9973)));
}

/** Lowers every target's peaks (see `minimizePeak`); returns the toast to show. */
export function minimizeTargets(table: TableModel): string {
  let gain = 0;
  table.transformFrame((frame) => {
    const result = minimizePeak(frame);
    gain = Math.max(gain, result.gain);
    return result.frame;
  });
  return gain > 0.05
    ? `Peaks lowered: up to ${gain.toFixed(1)} dB louder at the same headroom`
    : 'Peaks were already about as low as they go';
}

/** Every target but the focused frame takes the focused frame's phases; returns the toast. */
export function matchTargets(table: TableModel): string {
  const focused = table.current;
  const count = table.targets.length;
  if (focused === undefined || count < 2) return '';
  const phases = framePhases(focused);
  const selected = table.selected;
  table.transformFrame((frame, index) => (index === selected ? frame : rebuildWithPhases(frame, phases)));
  return `Gave ${plural(count - 1, 'frame')} this frame's phases`;
}
