// Where the curve and limit handles sit on screen, and what a pointer hits.
import type { Frame } from '$lib/table';
import type { CurveMode } from './curves';
import { phaseToX, sampleAt, valueToY, type EditorBox } from './geometry';
import type { Handle } from './handles';
import { limitCurves, type Bounds } from './limits';

/** A handle's place on screen; `mirror` marks an envelope handle's lower copy. */
export interface HandlePoint {
  index: number;
  x: number;
  y: number;
  mirror: boolean;
}

/** Pick radius of handles and of limit lines, in CSS pixels. */
export const handleHitRadius = 12.5;
export const limitLineHitDistance = 6;

/**
 * Curve handles on screen. A bend handle sits on the base frame's value at its x
 * plus its v; an envelope handle sits at +v and, mirrored, at −v.
 */
export function curveHandlePoints(box: EditorBox, mode: CurveMode, handles: readonly Handle[], base: Frame | undefined): HandlePoint[] {
  const points: HandlePoint[] = [];
  handles.forEach((h, index) => {
    const x = phaseToX(box, h.x);
    if (mode === 'bend') {
      const y = valueToY(box, (base ? sampleAt(base, h.x) : 0) + h.v);
      points.push({ index, x, y, mirror: false });
    } else {
      points.push({ index, x, y: valueToY(box, h.v), mirror: false });
      points.push({ index, x, y: valueToY(box, -h.v), mirror: true });
    }
  });
  return points;
}

export const limitHandlePoints = (box: EditorBox, handles: readonly Handle[]): HandlePoint[] =>
  handles.map((h, index) => ({ index, x: phaseToX(box, h.x), y: valueToY(box, h.v), mirror: false }));

export type LimitSide = 'upper' | 'lower';

export type Hit =
  | { kind: 'curve'; index: number; mirror: boolean }
  | { kind: 'limit'; side: LimitSide; index: number }
  | { kind: 'limit-line'; side: LimitSide }
  | null;

export interface HitScene {
  box: EditorBox;
  bounds: Bounds;
  /** The curve handles on screen, when the curve tool is active. */
  curvePoints: HandlePoint[] | null;
}

/**
 * The nearest curve or limit handle within the pick radius; failing that, with the
 * limits on, the nearer limit line within its distance of the pointer.
 */
export function hitTest(scene: HitScene, px: number, py: number, phase: number): Hit {
  let best: Hit = null;
  let bestD = handleHitRadius;
  const consider = (points: HandlePoint[], make: (p: HandlePoint) => Hit) => {
    for (const p of points) {
      const d = Math.hypot(p.x - px, p.y - py);
      if (d <= bestD) {
        bestD = d;
        best = make(p);
      }
    }
  };
  if (scene.curvePoints) consider(scene.curvePoints, (p) => ({ kind: 'curve', index: p.index, mirror: p.mirror }));
  const { bounds, box } = scene;
  if (bounds.limitOn) {
    consider(limitHandlePoints(box, bounds.upper), (p) => ({ kind: 'limit', side: 'upper', index: p.index }));
    consider(limitHandlePoints(box, bounds.lower), (p) => ({ kind: 'limit', side: 'lower', index: p.index }));
    if (best === null) {
      const { hi, lo } = limitCurves(bounds);
      const du = Math.abs(valueToY(box, hi(phase)) - py);
      const dl = Math.abs(valueToY(box, lo(phase)) - py);
      const d = Math.min(du, dl);
      if (d <= limitLineHitDistance) return { kind: 'limit-line', side: du <= dl ? 'upper' : 'lower' };
    }
  }
  return best;
}
