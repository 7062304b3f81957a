// A drag across the harmonics bars: each target keeps its own levels and phases,
// the harmonics passed over are set in all of them, and each target is rebuilt
// from its spectrum (with its signed mean) and confined to the region and limits.
import { frameFromSpectrum, frameMagnitudes, framePhases } from '$lib/lumencore';
import { applyLimitPlan, limitPlan, type Bounds } from '$lib/editor/limits';
import type { Frame } from '$lib/table';
import { levelScale } from './bars';
import type { HarmonicsMode } from './mode.svelte';
import { frameMean, withMean } from './phases';

/** A point of the drag: a harmonic number and a value (level share or phase). */
export interface BarPoint {
  k: number;
  value: number;
}

/** A harmonic that was silent below this starts as a sine when raised. */
const silentLevel = 1e-6;
/** The smallest level scale a drag holds, so a quiet frame can still be raised. */
const minHeldScale = 0.05;

interface Target {
  index: number;
  base: Frame;
  mean: number;
  magnitudes: Float32Array;
  phases: Float32Array;
}

export class HarmonicsDrag {
  readonly scale: number;
  private readonly targets: Target[];
  private last: BarPoint | null = null;

  /**
   * `frames` are the targets' frames at the press (the focused one among them);
   * the level scale is fixed from the focused frame's harmonics 1 … bars.
   */
  constructor(
    frames: ReadonlyMap<number, Frame>,
    focused: number,
    bars: number,
    readonly mode: HarmonicsMode,
  ) {
    this.targets = [...frames].map(([index, base]) => ({
      index,
      base,
      mean: frameMean(base),
      magnitudes: frameMagnitudes(base),
      phases: framePhases(base),
    }));
    const own = this.targets.find((t) => t.index === focused) ?? this.targets[0];
    this.scale = Math.max(minHeldScale, own ? levelScale(own.magnitudes, bars, 0) : 0);
  }

  /** The magnitudes and phases held for a target (the focused frame's, for drawing). */
  spectrum(index: number): { magnitudes: Float32Array; phases: Float32Array } | undefined {
    return this.targets.find((t) => t.index === index);
  }

  /** Sets every harmonic from the last point's to this one's (the value interpolated linearly). */
  to(point: BarPoint): void {
    const from = this.last ?? point;
    this.last = point;
    const step = from.k <= point.k ? 1 : -1;
    for (let k = from.k; ; k += step) {
      const value = from.k === point.k ? point.value : from.value + ((point.value - from.value) * (k - from.k)) / (point.k - from.k);
      for (const t of this.targets) this.set(t, k, value);
      if (k === point.k) break;
    }
  }

  private set(t: Target, k: number, value: number): void {
    if (k < 1 || k >= t.magnitudes.length) return;
    if (this.mode === 'phase') t.phases[k] = value;
    else {
      if (t.magnitudes[k] < silentLevel) t.phases[k] = -Math.PI / 2;
      t.magnitudes[k] = value * this.scale;
    }
  }

  /** Every target rebuilt from its spectrum, with a soft edge at the region and clipped to the limits. */
  frames(bounds: Bounds): Map<number, Frame> {
    const out = new Map<number, Frame>();
    for (const t of this.targets) {
      const n = t.base.length;
      const rebuilt = withMean(frameFromSpectrum(t.magnitudes, t.phases, n), t.mean, t.magnitudes[0] ?? 0);
      out.set(t.index, applyLimitPlan(limitPlan(bounds, n, true), t.base, rebuilt, rebuilt));
    }
    return out;
  }
}
