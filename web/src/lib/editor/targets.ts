// Edits applied to every target frame at once: each target gets its own new frame,
// computed from its base (the frame as it was when the edit started).
import type { Frame, TableModel } from '$lib/table';
import { applyCurvePlan, curvePlan, type CurveMode, type CurvePlan } from './curves';
import type { Handle } from './handles';
import { applyLimitPlan, limitPlan, type Bounds } from './limits';

/** Frames by table index. */
export type FrameMap = Map<number, Frame>;

/** The targets' current frames, by index (indices beyond the table are skipped). */
export function targetFrames(table: TableModel): FrameMap {
  const frames = table.frames;
  const map: FrameMap = new Map();
  for (const i of table.targets) if (i < frames.length) map.set(i, frames[i]);
  return map;
}

/** Fresh copies of the frames, to draw into before they are published. */
export function copyFrames(frames: ReadonlyMap<number, Frame>): FrameMap {
  const map: FrameMap = new Map();
  for (const [i, frame] of frames) map.set(i, frame.slice());
  return map;
}

function sameSamples(a: Frame, b: Frame): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i] && !(Number.isNaN(a[i]) && Number.isNaN(b[i]))) return false;
  return true;
}

/** Whether any frame of `next` differs in its samples from the same index in `before`. */
export function framesDiffer(before: ReadonlyMap<number, Frame>, next: ReadonlyMap<number, Frame>): boolean {
  for (const [i, frame] of next) {
    const old = before.get(i);
    if (old === undefined || !sameSamples(old, frame)) return true;
  }
  return false;
}

/**
 * Every base curved (bend or envelope) and, with the limits on, clipped to them.
 * The curve and limits are laid out once per frame length, not once per target.
 */
export function curveTargets(bases: ReadonlyMap<number, Frame>, mode: CurveMode, handles: readonly Handle[], bounds: Bounds): FrameMap {
  const out: FrameMap = new Map();
  let plan: CurvePlan | null = null;
  for (const [i, base] of bases) {
    const n = base.length;
    if (plan === null || plan.values.length !== n) plan = curvePlan(mode, handles, bounds.region, n);
    const next = applyCurvePlan(plan, base, new Float32Array(n));
    if (bounds.limitOn) applyLimitPlan(limitPlan(bounds, n), base, next, next);
    out.set(i, next);
  }
  return out;
}

/** Every frame clipped to the limits inside the region. */
export function clipTargets(frames: ReadonlyMap<number, Frame>, bounds: Bounds): FrameMap {
  const out: FrameMap = new Map();
  for (const [i, frame] of frames) {
    const plan = limitPlan(bounds, frame.length);
    out.set(i, applyLimitPlan(plan, frame, frame, new Float32Array(frame.length)));
  }
  return out;
}

/**
 * Writes the frames into the table as one undo step; frames that come out the same
 * as before keep the old array, and nothing is recorded when none changed.
 */
export function commitFrames(table: TableModel, frames: ReadonlyMap<number, Frame>): boolean {
  const next = table.frames.slice();
  let changed = false;
  for (const [i, frame] of frames) {
    if (i >= next.length || sameSamples(next[i], frame)) continue;
    next[i] = frame;
    changed = true;
  }
  if (changed) table.apply(next);
  return changed;
}
