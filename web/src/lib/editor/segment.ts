// Drawing straight segments into frames: the pencil and line tools.
import { inRegion } from './handles';
import { limitPlan, type Bounds } from './limits';

/** A drawn point: a sample index and a value. */
export interface DrawPoint {
  i: number;
  v: number;
}

/** The sample a pointer phase lands on in a frame of n samples: round(phase × (n − 1)). */
export const pointIndex = (phase: number, n: number): number => Math.round(phase * (n - 1));

/**
 * Writes the segment from a to b into the frame (in place): every sample index
 * between them, both included, that lies in the region gets the linearly
 * interpolated value (b's value when both indices are equal), clipped to the
 * limits. Returns whether any sample changed.
 */
export function drawSegment(frame: Float32Array, a: DrawPoint, b: DrawPoint, bounds: Bounds): boolean {
  const n = frame.length;
  const plan = bounds.limitOn ? limitPlan(bounds, n) : null;
  const lo = Math.max(0, Math.min(a.i, b.i));
  const hi = Math.min(n - 1, Math.max(a.i, b.i));
  let changed = false;
  for (let i = lo; i <= hi; i++) {
    if (!inRegion(bounds.region, i / n)) continue;
    let v = a.i === b.i ? b.v : a.v + ((b.v - a.v) * (i - a.i)) / (b.i - a.i);
    if (plan?.low && plan.high) v = Math.min(Math.max(v, plan.low[i]), plan.high[i]);
    if (frame[i] !== Math.fround(v)) {
      frame[i] = v;
      changed = true;
    }
  }
  return changed;
}
