// A span's transition: morph style, timing curve and bend, and the curve itself. Pure.

export type SpanStyle = 'spectral' | 'crossfade';
export type SpanCurve = 'linear' | 'in' | 'out' | 's';

export interface SpanTransition {
  style: SpanStyle;
  curve: SpanCurve;
  /** How strongly the curve bends, 0 … 1. */
  amount: number;
}

export const defaultTransition: Readonly<SpanTransition> = Object.freeze({ style: 'spectral', curve: 'linear', amount: 0.6 });

export interface CurveKind {
  curve: SpanCurve;
  label: string;
  tip: string;
}

export const curveKinds: readonly CurveKind[] = [
  { curve: 'linear', label: 'Even', tip: 'Every step changes by the same amount' },
  { curve: 'in', label: 'Ease in', tip: 'Stays near the first keyframe, then moves quickly' },
  { curve: 'out', label: 'Ease out', tip: 'Moves quickly away from the first keyframe, then settles' },
  { curve: 's', label: 'S-curve', tip: 'Lingers at both keyframes and moves through the middle' },
];

export const styleKinds: readonly { style: SpanStyle; label: string; tip: string }[] = [
  { style: 'spectral', label: 'Spectral', tip: 'Morph harmonic by harmonic: steady level, smooth timbre changes' },
  { style: 'crossfade', label: 'Crossfade', tip: 'Morph by blending samples: in-between shapes look like mixes' },
];

export function curveLabel(curve: SpanCurve): string {
  return curveKinds.find((k) => k.curve === curve)?.label ?? 'Even';
}

export function styleLabel(style: SpanStyle): string {
  return style === 'crossfade' ? 'Crossfade' : 'Spectral';
}

/** The timing curve at t (0 … 1), with exponent e = 1 + 3 × amount (amount clamped to 0 … 1). */
export function transitionCurve(transition: SpanTransition, t: number): number {
  const amount = Number.isFinite(transition.amount) ? Math.min(1, Math.max(0, transition.amount)) : defaultTransition.amount;
  const e = 1 + 3 * amount;
  switch (transition.curve) {
    case 'in':
      return t ** e;
    case 'out':
      return 1 - (1 - t) ** e;
    case 's':
      return t < 0.5 ? 0.5 * (2 * t) ** e : 1 - 0.5 * (2 - 2 * t) ** e;
    default:
      return t;
  }
}

/** The morph positions of a span's r in-between frames: the curve at k ÷ (r + 1), k = 1 … r. */
export function spanPositions(transition: SpanTransition, r: number): Float32Array {
  const out = new Float32Array(Math.max(0, r));
  for (let k = 1; k <= r; k++) out[k - 1] = transitionCurve(transition, k / (r + 1));
  return out;
}

/** A transition with a partial change merged in; unknown values keep the base's. */
export function mergeTransition(base: SpanTransition, partial: Partial<SpanTransition>): SpanTransition {
  const out = { ...base };
  if (partial.style === 'spectral' || partial.style === 'crossfade') out.style = partial.style;
  if (partial.curve !== undefined && curveKinds.some((k) => k.curve === partial.curve)) out.curve = partial.curve;
  if (typeof partial.amount === 'number' && Number.isFinite(partial.amount)) out.amount = Math.min(1, Math.max(0, partial.amount));
  return out;
}
