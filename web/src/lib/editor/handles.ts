// Curve and limit handles: points {x, v} on the cycle, kept sorted by x with
// neighbours at least `handleGap` apart. Lists are never changed in place.
import { clamp } from '$lib/canvas/maths';

export interface Handle {
  /** Position in the cycle, 0 … `lastHandleX`. */
  readonly x: number;
  readonly v: number;
}

/** The part of the cycle that edits may change, a < b. */
export interface Region {
  readonly a: number;
  readonly b: number;
}

export const handleGap = 0.002;
/** The largest handle position: the cycle wraps at 1. */
export const lastHandleX = 0.9999;

// A position counts as crowded within `handleGap` of a handle, with room for rounding
// so that a handle exactly one gap away is free.
const crowdTolerance = 1e-9;

/** Whether phase `s` lies in the region (edges included); everything does without one. */
export const inRegion = (region: Region | null, s: number): boolean => region === null || (s >= region.a && s <= region.b);

/**
 * Positions of n handles: across a region from a to b inclusive, evenly spaced;
 * around the whole cycle at i ÷ n (the last falls short of 1 because the cycle wraps).
 */
export function handlePositions(n: number, region: Region | null): number[] {
  if (region === null) return Array.from({ length: n }, (_, i) => i / n);
  if (n === 1) return [region.a];
  return Array.from({ length: n }, (_, i) => region.a + ((region.b - region.a) * i) / (n - 1));
}

/**
 * n handles whose values come from f of the position running 0 … 1 across the
 * region (i ÷ (n − 1)), or of the phase itself around the whole cycle.
 */
export function handlesFrom(n: number, region: Region | null, f: (t: number) => number): Handle[] {
  return handlePositions(n, region).map((x, i) => ({ x, v: f(region === null ? x : n === 1 ? 0 : i / (n - 1)) }));
}

/** The x range a handle may take: the region, or the whole cycle up to `lastHandleX`. */
export function handleRange(region: Region | null): [number, number] {
  return region === null ? [0, lastHandleX] : [region.a, Math.min(region.b, lastHandleX)];
}

function crowded(handles: readonly Handle[], x: number): boolean {
  return handles.some((h) => Math.abs(h.x - x) < handleGap - crowdTolerance);
}

/**
 * Inserts a handle at x (clamped to lo … hi) with value v. A position within the
 * gap of a handle moves on by the gap; when that runs into the top of the range it
 * looks below x instead. Returns null when the range has no free position left.
 */
export function insertHandle(
  handles: readonly Handle[],
  x: number,
  v: number,
  lo = 0,
  hi = lastHandleX,
): { handles: Handle[]; index: number } | null {
  const start = clamp(x, lo, hi);
  let at: number | null = null;
  for (let k = 0; ; k++) {
    const p = Math.min(start + k * handleGap, hi);
    if (!crowded(handles, p)) {
      at = p;
      break;
    }
    if (p >= hi) break;
  }
  for (let k = 1; at === null; k++) {
    const p = start - k * handleGap;
    if (p < lo) break;
    if (!crowded(handles, p)) at = p;
  }
  if (at === null) return null;
  const index = handles.findIndex((h) => h.x > (at as number));
  const i = index < 0 ? handles.length : index;
  return { handles: [...handles.slice(0, i), { x: at, v }, ...handles.slice(i)], index: i };
}

/**
 * Moves handle i to (x, v): x stays within lo … hi and at least the gap from its
 * neighbours; when they leave no room the handle keeps its x.
 */
export function moveHandle(handles: readonly Handle[], i: number, x: number, v: number, lo = 0, hi = lastHandleX): Handle[] {
  const min = i > 0 ? Math.max(lo, handles[i - 1].x + handleGap) : lo;
  const max = i < handles.length - 1 ? Math.min(hi, handles[i + 1].x - handleGap) : hi;
  const nx = min <= max ? clamp(x, min, max) : handles[i].x;
  const next = handles.slice();
  next[i] = { x: nx, v };
  return next;
}

/** The list without handle i, or null when it holds only two. */
export function removeHandle(handles: readonly Handle[], i: number): Handle[] | null {
  if (handles.length <= 2 || i < 0 || i >= handles.length) return null;
  return handles.filter((_, k) => k !== i);
}
