// Upper and lower limit curves that clip edits, and the region that confines them.
import type { Frame } from '$lib/table';
import { regionSpan, sampleCurve, smoothCurve } from './curves';
import { handlesFrom, type Handle, type Region } from './handles';

/** What constrains an edit: the region and the two limit curves (when on). */
export interface Bounds {
  readonly region: Region | null;
  readonly limitOn: boolean;
  readonly upper: readonly Handle[];
  readonly lower: readonly Handle[];
}

export interface LimitTemplate {
  id: string;
  label: string;
  upper: (x: number) => number;
  lower: (x: number) => number;
}

export const limitTemplates: readonly LimitTemplate[] = [
  { id: 'squeeze', label: 'Squeeze', upper: () => 0.5, lower: () => -0.5 },
  {
    id: 'taper',
    label: 'Taper',
    upper: (x) => 0.2 + 0.8 * Math.sin(Math.PI * x),
    lower: (x) => -0.2 - 0.8 * Math.sin(Math.PI * x),
  },
  { id: 'ceiling', label: 'Ceiling ↘', upper: (x) => 1 - 0.8 * x, lower: () => -1 },
  { id: 'floor', label: 'Floor ↗', upper: () => 1, lower: (x) => -1 + 0.8 * x },
  { id: 'half', label: 'Half-wave', upper: () => 1, lower: () => 0 },
];

/** Handles at one level around the whole cycle (8 by default). */
export const levelHandles = (v: number, count = 8): Handle[] => handlesFrom(count, null, () => v);

/** A template's limit handles: 12 around the cycle. */
export function templateLimits(template: LimitTemplate): { upper: Handle[]; lower: Handle[] } {
  return { upper: handlesFrom(12, null, template.upper), lower: handlesFrom(12, null, template.lower) };
}

/** The upper and lower limit curves; they wrap around the cycle. */
export function limitCurves(bounds: Bounds): { hi: (x: number) => number; lo: (x: number) => number } {
  return { hi: smoothCurve(bounds.upper, null, 1), lo: smoothCurve(bounds.lower, null, -1) };
}

/** v clamped between the two limits at phase x (crossed limits still work); v itself with limits off. */
export function clampWith(bounds: Bounds, v: number, x: number): number {
  if (!bounds.limitOn) return v;
  const { hi, lo } = limitCurves(bounds);
  const a = lo(x);
  const b = hi(x);
  return Math.min(Math.max(v, Math.min(a, b)), Math.max(a, b));
}

/**
 * The limits and region laid out for frames of n samples. `weight` is null where
 * every sample takes the clipped value (no region); otherwise it holds, per sample,
 * how much of the edit lands: 1 inside the region, falling to 0 across the edge.
 */
export interface LimitPlan {
  n: number;
  weight: Float32Array | null;
  /** Lower and upper bounds per sample (already ordered), or null with limits off. */
  low: Float32Array | null;
  high: Float32Array | null;
}

/** The soft edge of spectral edits: max(4, round(n × 0.015)) samples, as a phase. */
export const edgeWidth = (n: number): number => Math.max(4, Math.round(n * 0.015)) / n;

function regionWeights(region: Region, n: number, edge: boolean): Float32Array {
  const e = edge ? edgeWidth(n) : 0;
  const weight = new Float32Array(n);
  const { from, to } = regionSpan(region, n);
  weight.fill(1, Math.max(from, 0), Math.min(to, n - 1) + 1);
  if (e > 0) {
    for (let i = 0; i < n; i++) {
      const s = i / n;
      const d = s < region.a ? region.a - s : s > region.b ? s - region.b : 0;
      if (d > 0 && d <= e) weight[i] = 1 - d / e;
    }
  }
  return weight;
}

let lastPlan: { key: unknown[]; plan: LimitPlan } | null = null;

/** The plan for these bounds; the last one is kept, since a drag asks for it on every update. */
export function limitPlan(bounds: Bounds, n: number, edge = false): LimitPlan {
  const key = [bounds.region?.a, bounds.region?.b, bounds.limitOn, bounds.upper, bounds.lower, n, edge];
  if (lastPlan !== null && lastPlan.key.every((k, i) => k === key[i])) return lastPlan.plan;
  let low: Float32Array | null = null;
  let high: Float32Array | null = null;
  if (bounds.limitOn) {
    const hi = sampleCurve(bounds.upper, null, 1, n);
    const lo = sampleCurve(bounds.lower, null, -1, n);
    low = new Float32Array(n);
    high = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      low[i] = Math.min(lo[i], hi[i]);
      high[i] = Math.max(lo[i], hi[i]);
    }
  }
  const plan: LimitPlan = { n, weight: bounds.region === null ? null : regionWeights(bounds.region, n, edge), low, high };
  lastPlan = { key, plan };
  return plan;
}

/**
 * base + (next clipped to the limits − base) × weight, into out (which may be next).
 * Samples with weight 0 keep the base; with weight 1 they take the clipped value.
 */
export function applyLimitPlan(plan: LimitPlan, base: Frame, next: Float32Array, out: Float32Array): Float32Array {
  const { weight, low, high } = plan;
  if (weight === null && low === null) {
    if (out !== next) out.set(next.subarray(0, out.length));
    return out;
  }
  const n = Math.min(plan.n, base.length, next.length);
  for (let i = 0; i < n; i++) {
    let v = next[i];
    if (low !== null && high !== null) v = v < low[i] ? low[i] : v > high[i] ? high[i] : v;
    if (weight === null) out[i] = v;
    else {
      const w = weight[i];
      out[i] = w === 1 ? v : w === 0 ? base[i] : base[i] + (v - base[i]) * w;
    }
  }
  return out;
}

/**
 * The edit `next` of `base` clipped to the limits and confined to the region. With
 * `edge` a soft edge just outside the region blends the edit in (spectral edits);
 * drawing uses none. Without a region this is simply the clipped `next`.
 */
export function applyLimitsWith(bounds: Bounds, base: Frame, next: Frame, edge = false): Frame {
  return applyLimitPlan(limitPlan(bounds, base.length, edge), base, next, new Float32Array(base.length));
}
