// Words of the Build dialog that depend on its settings.
import { amountText, attributeWording, attrNone } from './attributes';
import type { AxisName, Dims, SeedChoice } from './settings';

export const frameChoices1d: readonly number[] = [2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 256];

/** The 1-D frame counts offered: the fixed choices and the current count, sorted. */
export function rowCountChoices(current: number): number[] {
  return [...new Set([...frameChoices1d, current])].filter((n) => Number.isInteger(n) && n >= 1).sort((a, b) => a - b);
}

/** Largest columns and rows per layout, and the layers of a volume. */
export function sizeLimit(dims: Dims): number {
  return dims === 3 ? 16 : 32;
}
export const layersMin = 2;
export const layersMax = 16;

export function axisBlockName(axis: AxisName, dims: Dims): string {
  if (dims === 1) return 'Sweep';
  return { x: 'Across (X)', y: 'Down (Y)', z: 'Through layers (Z)' }[axis];
}

export function basicAxisNote(axis: AxisName): string {
  return `The ${axis.toUpperCase()} axis runs through the basic waveforms, so they take the seed’s place.`;
}

/** "X sine fold →": an axis caption over the preview. */
export function axisCaption(axis: AxisName, attr: number, range: number): string {
  return `${axis.toUpperCase()} ${attributeWording(attr, range)} →`;
}

/** The text beside an axis's range slider, e.g. "low-pass 100%". */
export function rangeText(attr: number, range: number): string {
  return attr === attrNone ? '' : amountText(attr, range);
}

export const seedShapes: readonly { value: SeedChoice; label: string }[] = [
  { value: 'sine', label: 'Sine' },
  { value: 'triangle', label: 'Triangle' },
  { value: 'saw', label: 'Saw' },
  { value: 'square', label: 'Square' },
  { value: 'pulse', label: 'Pulse' },
  { value: 'noise', label: 'Noise' },
];

export function selectedSeedLabel(focused: number): string {
  return `Selected frame (${focused + 1})`;
}

/** A held cell: "x, y" (with ", z" in a volume) 1-based on grids, the frame number on rows. */
export function heldCellText(index: number, cols: number, rows: number, layer: number, layers: number): string {
  if (rows <= 1 && layers <= 1) return String(index + 1);
  const x = (index % cols) + 1;
  const y = Math.floor(index / cols) + 1;
  return layers > 1 ? `${x}, ${y}, ${layer + 1}` : `${x}, ${y}`;
}

export const idleFooter = 'Click a frame to hear it alone, or drag between frames · replaces the current table (undoable)';
