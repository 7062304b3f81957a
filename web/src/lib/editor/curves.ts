// Smooth curves through handles, and the bend and envelope the curve tool lays on frames.
import type { Frame } from '$lib/table';
import { handlesFrom, type Handle, type Region } from './handles';

export type CurveMode = 'bend' | 'envelope';

/** The curve a mode uses where it has no handles: bend adds 0, envelope multiplies by 1. */
export const curveFallback = (mode: CurveMode): number => (mode === 'bend' ? 0 : 1);

const gapFloor = 1e-9;

// The value between the last handle at or before x (index j, −1 for none) and the
// next one. Without a region the curve wraps: the neighbours across the cycle's end
// are moved back or on by 1.
function between(handles: readonly Handle[], j: number, x: number, wrap: boolean): number {
  const n = handles.length;
  let lx: number;
  let lv: number;
  let rx: number;
  let rv: number;
  if (j < 0) {
    if (!wrap) return handles[0].v;
    lx = handles[n - 1].x - 1;
    lv = handles[n - 1].v;
    rx = handles[0].x;
    rv = handles[0].v;
  } else if (j === n - 1) {
    if (!wrap) return handles[n - 1].v;
    lx = handles[n - 1].x;
    lv = handles[n - 1].v;
    rx = handles[0].x + 1;
    rv = handles[0].v;
  } else {
    lx = handles[j].x;
    lv = handles[j].v;
    rx = handles[j + 1].x;
    rv = handles[j + 1].v;
  }
  const g = rx - lx;
  if (g <= gapFloor) return lv;
  const c = (x - lx) / g;
  return lv + (rv - lv) * c * c * (3 - 2 * c);
}

/**
 * The smooth (smoothstep) curve through the handles as a function of the phase.
 * No handles give the fallback, one handle its value. With a region the curve is
 * flat beyond the first and last handles; without one it wraps around the cycle.
 */
export function smoothCurve(handles: readonly Handle[], region: Region | null, fallback: number): (x: number) => number {
  if (handles.length === 0) return () => fallback;
  if (handles.length === 1) {
    const v = handles[0].v;
    return () => v;
  }
  const wrap = region === null;
  return (x) => {
    let lo = 0;
    let hi = handles.length - 1;
    let j = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (handles[mid].x <= x) {
        j = mid;
        lo = mid + 1;
      } else hi = mid - 1;
    }
    return between(handles, j, x, wrap);
  };
}

/** The curve at every sample phase i ÷ n, in one sweep (the same values as `smoothCurve`). */
export function sampleCurve(handles: readonly Handle[], region: Region | null, fallback: number, n: number): Float32Array {
  const out = new Float32Array(n);
  if (handles.length < 2) return out.fill(handles.length === 0 ? fallback : handles[0].v);
  const wrap = region === null;
  let j = -1;
  for (let i = 0; i < n; i++) {
    const x = i / n;
    while (j + 1 < handles.length && handles[j + 1].x <= x) j++;
    out[i] = between(handles, j, x, wrap);
  }
  return out;
}

/** The samples i with from ≤ i ≤ to are those whose phase i ÷ n lies in the region. */
export interface SampleSpan {
  from: number;
  to: number;
}

export function regionSpan(region: Region | null, n: number): SampleSpan {
  if (region === null) return { from: 0, to: n - 1 };
  let from = Math.max(0, Math.ceil(region.a * n) - 1);
  while (from < n && from / n < region.a) from++;
  let to = Math.min(n - 1, Math.floor(region.b * n) + 1);
  while (to >= 0 && to / n > region.b) to--;
  return { from, to };
}

/** A curve laid out for frames of n samples: one value per sample inside the region. */
export interface CurvePlan {
  mode: CurveMode;
  values: Float32Array;
  span: SampleSpan;
}

export function curvePlan(mode: CurveMode, handles: readonly Handle[], region: Region | null, n: number): CurvePlan {
  return { mode, values: sampleCurve(handles, region, curveFallback(mode), n), span: regionSpan(region, n) };
}

/** Writes the curved base into out (which may be a fresh array or the base's copy). */
export function applyCurvePlan(plan: CurvePlan, base: Frame, out: Float32Array): Float32Array {
  const { values, span } = plan;
  if (out !== base) {
    if (span.from > 0) out.set(base.subarray(0, span.from));
    if (span.to < base.length - 1) out.set(base.subarray(span.to + 1), span.to + 1);
  }
  if (plan.mode === 'bend') for (let i = span.from; i <= span.to; i++) out[i] = base[i] + values[i];
  else for (let i = span.from; i <= span.to; i++) out[i] = base[i] * values[i];
  return out;
}

/**
 * The frame bent (curve added) or enveloped (multiplied by the curve) inside the
 * region; samples outside it are unchanged. Sample i sits at phase i ÷ n.
 */
export function applyCurve(frame: Frame, mode: CurveMode, handles: readonly Handle[], region: Region | null): Frame {
  return applyCurvePlan(curvePlan(mode, handles, region, frame.length), frame, new Float32Array(frame.length));
}

export interface CurveTemplate {
  id: string;
  label: string;
  mode: CurveMode;
  /** The curve as a function of the position, 0 … 1 across the region. */
  f: (x: number) => number;
}

export const curveTemplates: readonly CurveTemplate[] = [
  { mode: 'bend', id: 'hump', label: 'Hump', f: (x) => 0.5 * Math.sin(Math.PI * x) },
  { mode: 'bend', id: 'dip', label: 'Dip', f: (x) => -0.5 * Math.sin(Math.PI * x) },
  { mode: 'bend', id: 'tilt-up', label: 'Tilt ↗', f: (x) => 0.6 * (x - 0.5) },
  { mode: 'bend', id: 'tilt-down', label: 'Tilt ↘', f: (x) => -0.6 * (x - 0.5) },
  { mode: 'bend', id: 'wave', label: 'S-curve', f: (x) => 0.4 * Math.sin(2 * Math.PI * x) },
  { mode: 'envelope', id: 'hann', label: 'Window', f: (x) => Math.sin(Math.PI * x) ** 2 },
  { mode: 'envelope', id: 'ramp-up', label: 'Ramp ↗', f: (x) => x },
  { mode: 'envelope', id: 'ramp-down', label: 'Ramp ↘', f: (x) => 1 - x },
  { mode: 'envelope', id: 'triangle', label: 'Triangle', f: (x) => 1 - Math.abs(2 * x - 1) },
  { mode: 'envelope', id: 'gate', label: 'Gate', f: (x) => (x > 0.2 && x < 0.8 ? 1 : 0.1) },
  { mode: 'envelope', id: 'decay', label: 'Decay', f: (x) => Math.exp(-4 * x) },
];

/** A template's handles: 9 across the region, or 12 around the cycle. */
export function templateHandles(template: CurveTemplate, region: Region | null): Handle[] {
  return handlesFrom(region === null ? 12 : 9, region, template.f);
}

/** The handles a fresh curve starts with: 5 across the region or 8 around the cycle, flat. */
export function defaultHandles(mode: CurveMode, region: Region | null): Handle[] {
  const v = curveFallback(mode);
  return handlesFrom(region === null ? 8 : 5, region, () => v);
}
