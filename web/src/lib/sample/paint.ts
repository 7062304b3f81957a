// Canvas helpers of the dialogs' own drawings (the overview and the depth map).
import { themeStore } from '$lib/theme/themeStore.svelte';
import type { Rect } from './overview';

/** Sizes the backing store to the box at the device's pixel ratio and clears it; answers the context and the box size. */
export function fitCanvas(canvas: HTMLCanvasElement): { ctx: CanvasRenderingContext2D | null; width: number; height: number } {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(box.width * ratio));
  const h = Math.max(1, Math.round(box.height * ratio));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (ctx !== null) {
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.globalAlpha = 1;
    ctx.clearRect(0, 0, box.width, box.height);
  }
  return { ctx, width: box.width, height: box.height };
}

/** A theme variable's value; reading it makes a drawing follow theme changes. */
export function themeVar(name: string): string {
  void themeStore.resolved;
  if (typeof document === 'undefined') return '';
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

/** "rgba(r, g, b, alpha)" of a theme variable holding an "r, g, b" triple. */
export function themeRgba(name: string, alpha: number): string {
  return `rgba(${themeVar(name)}, ${alpha})`;
}

export function paintRects(ctx: CanvasRenderingContext2D, rects: readonly Rect[]): void {
  for (const r of rects) {
    ctx.fillStyle = r.fill;
    ctx.fillRect(r.x, r.y, r.w, r.h);
  }
}
