// The export dialog's texts that depend on the table: shape, warnings and the summary line.
import { exportWarnings, tableShapeText, targetFrameCount, type DeviceShape } from '$lib/devices';
import type { ExportTarget } from './targets';
import { plural } from '$lib/text/plural';

/** The table's shape as the devices layer takes it. */
export function shapeOf(table: { frames: readonly unknown[]; rows: number; layers: number }): DeviceShape {
  const layers = Math.max(1, table.layers);
  const rows = Math.max(1, table.rows);
  return { cols: Math.max(1, table.frames.length / (rows * layers)), rows, layers };
}

export const hasShape = (shape: DeviceShape): boolean => shape.rows > 1 || shape.layers > 1;

/** Every warning for the target, without the "⚠ " the dialog puts in front. */
export function targetWarnings(target: ExportTarget, shape: DeviceShape, shapeBox: boolean): string[] {
  if (target.profile !== undefined) return exportWarnings(target.profile, shape);
  if (target.generic === 'lumentide' && !shapeBox && hasShape(shape)) {
    return [`Without wt3d the ${tableShapeText(shape)} opens as one row of frames, in Lumentide and Veldra too.`];
  }
  return [];
}

/** "64 frames → 256", "64 frames × 2048 samples · 8 × 8 grid". */
export function summaryLine(target: ExportTarget, shape: DeviceShape, genericSize: number, shapeApplied: boolean): string {
  const count = shape.cols * shape.rows * shape.layers;
  let text = plural(count, 'frame');
  if (target.profile !== undefined) {
    const n = targetFrameCount(count, target.profile);
    if (n !== count) text += ` → ${n}`;
  } else {
    text += ` × ${plural(genericSize, 'sample')}`;
  }
  if (shapeApplied) text += ` · ${tableShapeText(shape)}`;
  return text;
}

export function shapeBoxTexts(shape: DeviceShape): { title: string; note: string } {
  if (!hasShape(shape)) {
    return {
      title: 'Only grids and volumes have a shape to record',
      note: 'This table is a single row, so there’s no shape to record.',
    };
  }
  const text = tableShapeText(shape);
  return { title: `Record the ${text} in a wt3d chunk`, note: `Keeps the ${text}; other synths read it as one row.` };
}
