// The Inspector's one-click edits of the target frames: shapes and processing.
// Each is one `transformFrame` of the table, so one undo step.
import { makeShape, type ShapeName } from '$lib/build/shapes';
import { alignZeroCrossings, normalize, removeDc } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';

export const inspectorShapes: readonly ShapeName[] = ['sine', 'triangle', 'saw', 'square', 'pulse', 'noise'];

export function shapeTitle(shape: ShapeName, scope: string): string {
  return `Replace ${scope} with a ${shape} wave`;
}

/** Writes the shape into every target; noise is drawn anew for each. */
export function writeShape(table: TableModel, shape: ShapeName): void {
  const n = table.frameSize;
  const made = shape === 'noise' ? null : makeShape(shape, n);
  table.transformFrame(() => (made === null ? makeShape('noise', n) : made.slice()));
}

export interface ProcessOp {
  label: string;
  title: (scope: string) => string;
  fn: (frame: Frame) => Frame;
}

export const processOps: readonly ProcessOp[] = [
  { label: 'Invert', title: (s) => `Flip ${s} upside down`, fn: (f) => f.map((v) => -v) },
  {
    label: 'Reverse',
    title: (s) => `Play ${s} backward (reverses the samples, not the frame order)`,
    fn: (f) => f.slice().reverse(),
  },
  { label: 'Normalize', title: (s) => `Scale ${s} to full level, each on its own`, fn: (f) => normalize(f, f.length, false, 1) },
  { label: 'Remove DC', title: (s) => `Center ${s} on zero`, fn: (f) => removeDc(f, f.length) },
  { label: 'Align 0✕', title: (s) => `Rotate ${s} to start at a rising zero crossing`, fn: (f) => alignZeroCrossings(f, f.length) },
  { label: 'Clear', title: (s) => `Silence ${s}`, fn: (f) => new Float32Array(f.length) },
];

export function runProcess(table: TableModel, op: ProcessOp): void {
  table.transformFrame(op.fn);
}
