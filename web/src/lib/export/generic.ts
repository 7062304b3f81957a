// The two generic WAV targets: "Lumentide & Veldra" (tagged, with the grid or
// volume shape) and "Other tools" (frame size, bit depth, rate and tag chosen).
import { genericExportFileName } from '$lib/devices';
import { encodeWav, resampleTable } from '$lib/lumencore';
import { flattenFrames, type Frame } from '$lib/table/frames';
import type { GenericKind } from './targets';

export interface GenericOptions {
  kind: GenericKind;
  frameSize: number;
  bits: 16 | 24 | 32;
  rate: number;
  /** "Include shape (wt3d)": used by the Lumentide target for tables with rows or layers. */
  shape: boolean;
  /** "Tag the frame size (clm)": used by the other-tools target. */
  tag: boolean;
}

export const bitChoices = [
  { bits: 16, label: '16-bit' },
  { bits: 24, label: '24-bit' },
  { bits: 32, label: '32-bit float' },
] as const;

export const rateChoices = [
  { rate: 44100, label: '44.1 kHz' },
  { rate: 48000, label: '48 kHz' },
] as const;

export interface GenericTable {
  frames: Frame[];
  frameSize: number;
  rows: number;
  layers: number;
}

/** True when the shape goes into the file: the Lumentide target, the box on, and a table with rows or layers. */
export function shapeApplies(options: Pick<GenericOptions, 'kind' | 'shape'>, table: Pick<GenericTable, 'rows' | 'layers'>): boolean {
  return options.kind === 'lumentide' && options.shape && (table.rows > 1 || table.layers > 1);
}

export function genericExportFile(table: GenericTable, name: string, options: GenericOptions): { name: string; bytes: Uint8Array } {
  if (table.frames.length === 0) throw new Error('There are no frames to export.');
  let samples = flattenFrames(table.frames);
  if (options.frameSize !== table.frameSize) samples = resampleTable(samples, table.frameSize, options.frameSize);
  const tagged = options.kind === 'lumentide' || options.tag;
  const shaped = shapeApplies(options, table);
  const bytes = encodeWav(
    samples,
    options.frameSize,
    options.rate,
    options.bits,
    tagged,
    shaped ? table.rows : 0,
    shaped ? table.layers : 0,
  );
  return { name: genericExportFileName(name), bytes };
}
