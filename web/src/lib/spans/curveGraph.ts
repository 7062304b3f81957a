// The span popover's 196 × 84 graph of the timing curve, and its drag. Pure.
import { transitionCurve, type SpanCurve, type SpanTransition } from './transition';

export const graphWidth = 196;
export const graphHeight = 84;
export const popoverWidth = 240;

/** Graph position of the curve point (t, v). */
export function graphPoint(t: number, v: number): [number, number] {
  return [8 + 180 * t, 76 - 68 * v];
}

/** The curve as an SVG path of 49 points. */
export function curvePath(transition: SpanTransition): string {
  const parts: string[] = [];
  for (let i = 0; i <= 48; i++) {
    const t = i / 48;
    const [x, y] = graphPoint(t, transitionCurve(transition, t));
    parts.push(`${i === 0 ? 'M' : 'L'}${x.toFixed(2)} ${y.toFixed(2)}`);
  }
  return parts.join(' ');
}

/** A dot per in-between frame (radius 1.5 above 40 frames, else 2.5) and the two keyframes (3.5). */
export function curveDots(transition: SpanTransition, between: number): { x: number; y: number; r: number; key: boolean }[] {
  const r = between > 40 ? 1.5 : 2.5;
  const dots = [{ x: graphPoint(0, 0)[0], y: graphPoint(0, 0)[1], r: 3.5, key: true }];
  for (let k = 1; k <= between; k++) {
    const t = k / (between + 1);
    const [x, y] = graphPoint(t, transitionCurve(transition, t));
    dots.push({ x, y, r, key: false });
  }
  const [x1, y1] = graphPoint(1, 1);
  dots.push({ x: x1, y: y1, r: 3.5, key: true });
  return dots;
}

/** The bend after a vertical drag of dy px (down positive): "out" rises downward, "in" and "s" upward. */
export function draggedAmount(curve: SpanCurve, start: number, dy: number): number {
  const change = curve === 'out' ? dy / 80 : -dy / 80;
  return Math.min(1, Math.max(0, start + change));
}

export function graphTitle(curve: SpanCurve): string {
  return curve === 'linear' ? 'Each dot is a frame between the keyframes' : 'Drag up or down to bend the curve';
}

/** The popover's left edge for a chip whose centre is at x: max(8, min(x − 120, window width − 248)). */
export function popoverLeft(x: number, windowWidth: number): number {
  return Math.max(8, Math.min(x - 120, windowWidth - 248));
}
