// The axis model shared by the Sample and Image dialogs: a result laid out as a
// row, a grid or a volume, each axis standing for one role (time, brightness, …)
// with a number of steps. Frames are ordered X fastest, then Y, then Z.
import { plural } from '$lib/text/plural';

/** One axis of a layout: its role and its step count. */
export interface Axis {
  role: string;
  count: number;
}

/** What an axis can stand for. A role with a fixed count forces that count on its axes. */
export interface AxisRole {
  id: string;
  label: string;
  hint: string;
  fixedCount?: number;
}

/** 1: a row, 2: a grid, 3: a volume. */
export type Dims = 1 | 2 | 3;

export const axisLabels: readonly string[] = ['X · columns', 'Y · rows', 'Z · layers'];

/** The step counts offered for an axis. */
export const axisCounts: readonly number[] = [2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 32, 48, 64, 96, 128, 256];

/** At most this many frames come out of a layout. */
export const maxLayoutFrames = 1024;

export interface AxesShape {
  cols: number;
  rows: number;
  layers: number;
}

/** A role's coordinate in one cell: index `i` of `n` steps, and the position `p` from 0 to 1. */
export interface RoleCoordinate {
  i: number;
  n: number;
  p: number;
}

export type CellCoordinates = Record<string, RoleCoordinate>;

/** The step counts offered for an axis, with its current count added when it is not one of them. */
export function countsFor(count: number): number[] {
  return axisCounts.includes(count) ? [...axisCounts] : [...axisCounts, count].sort((a, b) => a - b);
}

/** The axes with the counts their roles force. */
export function withFixedCounts(axes: readonly Axis[], roles: readonly AxisRole[]): Axis[] {
  return axes.map((axis) => {
    const fixed = roles.find((role) => role.id === axis.role)?.fixedCount;
    return fixed === undefined ? axis : { role: axis.role, count: fixed };
  });
}

const countOf = (axes: readonly Axis[], at: number, active: boolean): number => (active ? Math.max(1, axes[at]?.count ?? 1) : 1);

export function axesShape(dims: number, axes: readonly Axis[]): AxesShape {
  return { cols: countOf(axes, 0, true), rows: countOf(axes, 1, dims >= 2), layers: countOf(axes, 2, dims >= 3) };
}

export function activeAxes(dims: number, axes: readonly Axis[]): Axis[] {
  return axes.slice(0, Math.max(1, Math.min(3, dims)));
}

/** The product of the counts of the active axes with that role (1 when none). */
export function roleCount(dims: number, axes: readonly Axis[], role: string): number {
  return activeAxes(dims, axes).reduce((n, axis) => (axis.role === role ? n * Math.max(1, axis.count) : n), 1);
}

/** The frame count of a layout. */
export function layoutSize(dims: number, axes: readonly Axis[]): number {
  const { cols, rows, layers } = axesShape(dims, axes);
  return cols * rows * layers;
}

/**
 * One record per frame (X fastest, then Y, then Z) giving, for each role, the
 * mixed-radix index over the active axes with that role (earlier axes vary fastest).
 */
export function axesCoordinates(dims: number, axes: readonly Axis[], roles: readonly string[]): CellCoordinates[] {
  const active = activeAxes(dims, axes);
  const counts = active.map((axis) => Math.max(1, axis.count));
  const total = counts.reduce((n, c) => n * c, 1);
  // For each axis: the weight of its coordinate within its role's index.
  const weight: number[] = [];
  const span = new Map<string, number>();
  active.forEach((axis, k) => {
    const before = span.get(axis.role) ?? 1;
    weight.push(before);
    span.set(axis.role, before * counts[k]);
  });
  const cells: CellCoordinates[] = new Array(total);
  const coord = new Array<number>(active.length).fill(0);
  for (let cell = 0; cell < total; cell++) {
    const record: CellCoordinates = {};
    for (const role of roles) {
      let i = 0;
      active.forEach((axis, k) => {
        if (axis.role === role) i += coord[k] * weight[k];
      });
      const n = span.get(role) ?? 1;
      record[role] = { i, n, p: n > 1 ? i / (n - 1) : 0 };
    }
    cells[cell] = record;
    for (let k = 0; k < coord.length; k++) {
      coord[k] += 1;
      if (coord[k] < counts[k]) break;
      coord[k] = 0;
    }
  }
  return cells;
}

/** "That makes N frames; use fewer steps (at most 1024)." */
export function tooManyFrames(count: number): string {
  return `That makes ${plural(count, 'frame')}; use fewer steps (at most ${maxLayoutFrames}).`;
}

/** The picker's total line: "64 frames", or "8 × 4 = 32 frames", with the warning past the maximum. */
export function totalLine(dims: number, axes: readonly Axis[], maxFrames = maxLayoutFrames): { text: string; over: boolean } {
  const counts = activeAxes(dims, axes).map((axis) => axis.count);
  const total = counts.reduce((n, c) => n * c, 1);
  const head = counts.length === 1 ? plural(counts[0], 'frame') : `${counts.join(' × ')} = ${plural(total, 'frame')}`;
  const over = total > maxFrames;
  return { text: over ? `${head} · more than ${maxFrames}; use fewer steps` : head, over };
}

/** A result's size as the dialogs show it: "C × R × L", "C × R", or "N frames". */
export function countText(cols: number, rows: number, layers: number): string {
  if (layers > 1) return `${cols} × ${rows} × ${layers}`;
  if (rows > 1) return `${cols} × ${rows}`;
  return plural(cols, 'frame');
}
