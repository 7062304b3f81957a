// Zoom about a point and pinch: the pan that keeps a scene point under a pointer. Pure.
import type { PanZoom } from './projection';

export const zoomRange = { min: 0.5, max: 8 } as const;

export function clampZoom(scale: number): number {
  return Math.min(zoomRange.max, Math.max(zoomRange.min, scale));
}

/**
 * The zoom `scale` (clamped) with the pan that moves the scene point that lay under
 * `from` (with `start`) to `to`. The zoom applies about the canvas centre (cx, cy).
 */
export function anchoredZoom(
  start: PanZoom,
  scale: number,
  from: { x: number; y: number },
  to: { x: number; y: number },
  cx: number,
  cy: number,
): PanZoom {
  const next = clampZoom(scale);
  if (!Number.isFinite(next)) return { ...start };
  const k = next / start.scale;
  return {
    scale: next,
    panX: to.x - cx - (from.x - cx - start.panX) * k,
    panY: to.y - cy - (from.y - cy - start.panY) * k,
  };
}

/** The wheel's zoom factor: exp(−deltaY × rate), rate 0.0015, or 0.01 with Ctrl (a trackpad pinch). */
export function wheelFactor(deltaY: number, ctrl: boolean): number {
  return Math.exp(-deltaY * (ctrl ? 0.01 : 0.0015));
}
