// The Sample dialog's overview: the recording as min/max bars, the chosen range,
// the silent gaps and the snapshot markers, and how presses move the range.
import type { SampleRange, SoundPart } from './soundParts';

/** The lowest and highest sample under each pixel column. */
export interface OverviewColumns {
  min: Float32Array;
  max: Float32Array;
  /** The largest magnitude over all columns. */
  peak: number;
}

export function overviewColumns(samples: Float32Array, width: number): OverviewColumns {
  const columns = Math.max(1, Math.floor(width));
  const min = new Float32Array(columns);
  const max = new Float32Array(columns);
  const n = samples.length;
  let peak = 0;
  for (let c = 0; c < columns; c++) {
    const from = Math.floor((c * n) / columns);
    const to = Math.max(from + 1, Math.floor(((c + 1) * n) / columns));
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = from; i < Math.min(to, n); i++) {
      const v = samples[i];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    if (lo > hi) lo = hi = 0;
    min[c] = lo;
    max[c] = hi;
    peak = Math.max(peak, Math.abs(lo), Math.abs(hi));
  }
  return { min, max, peak };
}

/** Presses this close to a range edge (in CSS pixels) drag that edge. */
export const edgeGrabPixels = 7;
/** The range never gets narrower than this fraction. */
export const minRangeWidth = 0.002;

export type RangeEdge = 'a' | 'b';

/** The edge a press at `x` grabs, the nearer one when both are in reach. */
export function edgeAt(x: number, width: number, range: SampleRange): RangeEdge | null {
  const da = Math.abs(x - range.a * width);
  const db = Math.abs(x - range.b * width);
  if (Math.min(da, db) > edgeGrabPixels) return null;
  return da < db || (da === db && x < range.a * width) ? 'a' : 'b';
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The range with one edge moved to `at`, kept inside the recording and apart from the other edge. */
export function moveEdge(range: SampleRange, edge: RangeEdge, at: number): SampleRange {
  if (edge === 'a') return { a: Math.min(clamp01(at), range.b - minRangeWidth), b: range.b };
  return { a: range.a, b: Math.max(clamp01(at), range.a + minRangeWidth) };
}

/** A new range from the press point to the pointer, or null until the pointer moved far enough. */
export function spanRange(anchor: number, at: number): SampleRange | null {
  const p = clamp01(at);
  if (Math.abs(p - anchor) <= minRangeWidth) return null;
  return { a: Math.min(anchor, p), b: Math.max(anchor, p) };
}

export interface OverviewColours {
  background: string;
  wave: string;
  gapShade: string;
  outsideShade: string;
  edge: string;
  marker: string;
  markerFaded: string;
  markerLit: string;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
  fill: string;
}

export interface OverviewInput {
  width: number;
  height: number;
  columns: OverviewColumns;
  /** Recording length in samples. */
  length: number;
  range: SampleRange;
  /** The sound parts to show gaps between (empty to show none). */
  gapsBetween: readonly SoundPart[];
  markers: readonly number[];
  /** The marker being heard, or -1. */
  litMarker: number;
}

/** Markers closer than this (on average, in pixels) would hide the recording behind them. */
export const denseMarkerSpacing = 4;

/**
 * The height of a snapshot marker's line: the whole height, or where markers
 * crowd (many snapshots) a tick at the top and one at the bottom, so the
 * recording stays in view between them.
 */
export function markerTick(count: number, width: number, height: number): number {
  if (count === 0 || width / count >= denseMarkerSpacing) return height;
  return Math.min(height, Math.max(5, Math.round(height * 0.14)));
}

/** The overview as filled rectangles in painting order. */
export function overviewScene(input: OverviewInput, colours: OverviewColours): Rect[] {
  const { width, height, columns, length, range, markers, litMarker } = input;
  const rects: Rect[] = [{ x: 0, y: 0, w: width, h: height, fill: colours.background }];
  const mid = height / 2;
  const scale = (height / 2 - 2) / Math.max(columns.peak, 0.01);
  const count = columns.min.length;
  const step = width / count;
  for (let c = 0; c < count; c++) {
    const top = mid - columns.max[c] * scale;
    const bottom = mid - columns.min[c] * scale;
    rects.push({ x: c * step, y: top, w: step, h: Math.max(1, bottom - top), fill: colours.wave });
  }
  if (length > 0) {
    const parts = input.gapsBetween;
    for (let i = 0; i + 1 < parts.length; i++) {
      const x0 = (parts[i].end / length) * width;
      const x1 = (parts[i + 1].start / length) * width;
      if (x1 > x0) rects.push({ x: x0, y: 0, w: x1 - x0, h: height, fill: colours.gapShade });
    }
  }
  const xa = range.a * width;
  const xb = range.b * width;
  if (xa > 0) rects.push({ x: 0, y: 0, w: xa, h: height, fill: colours.outsideShade });
  if (xb < width) rects.push({ x: xb, y: 0, w: width - xb, h: height, fill: colours.outsideShade });
  const lit = litMarker >= 0 && litMarker < markers.length;
  const tick = markerTick(markers.length, width, height);
  markers.forEach((m, k) => {
    if (k === litMarker) return;
    const fill = lit ? colours.markerFaded : colours.marker;
    if (tick === height) rects.push({ x: m * width - 0.5, y: 0, w: 1, h: height, fill });
    else {
      rects.push({ x: m * width - 0.5, y: 0, w: 1, h: tick, fill });
      rects.push({ x: m * width - 0.5, y: height - tick, w: 1, h: tick, fill });
    }
  });
  if (lit) rects.push({ x: markers[litMarker] * width - 1.5, y: 0, w: 3, h: height, fill: colours.markerLit });
  rects.push({ x: xa - 1, y: 0, w: 2, h: height, fill: colours.edge });
  rects.push({ x: xb - 1, y: 0, w: 2, h: height, fill: colours.edge });
  return rects;
}

export function paintRects(ctx: CanvasRenderingContext2D, rects: readonly Rect[]): void {
  for (const r of rects) {
    ctx.fillStyle = r.fill;
    ctx.fillRect(r.x, r.y, r.w, r.h);
  }
}
