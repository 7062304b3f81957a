// Sizing a canvas's backing store to its box and mapping pointer positions into the
// box's CSS pixels.

export interface FittedCanvas {
  ctx: CanvasRenderingContext2D;
  /** The box in CSS pixels; drawing coordinates use these units. */
  width: number;
  height: number;
}

/** Device pixels per CSS pixel of the element, including CSS zoom where the browser reports it. */
export function pixelRatio(element: Element): number {
  const dpr = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  const zoom = (element as Element & { currentCSSZoom?: number }).currentCSSZoom;
  return typeof zoom === 'number' && Number.isFinite(zoom) && zoom > 0 ? dpr * zoom : dpr;
}

/**
 * Sizes the backing store to the box × the pixel ratio (at least 1 × 1, touched only
 * when different), sets the transform to that ratio, full opacity, and clears.
 * Null when the canvas has no 2-D context (for example when it is too large).
 */
export function fitCanvas(canvas: HTMLCanvasElement): FittedCanvas | null {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  const ratio = pixelRatio(canvas);
  const w = Math.max(1, Math.round(width * ratio));
  const h = Math.max(1, Math.round(height * ratio));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (ctx === null) return null;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, w, h);
  ctx.setTransform(w / Math.max(width, 1e-9), 0, 0, h / Math.max(height, 1e-9), 0, 0);
  ctx.globalAlpha = 1;
  return { ctx, width, height };
}

/**
 * The pointer's position in the element's own CSS pixels (the units `fitCanvas`
 * draws in), correct under CSS zoom and transforms that only scale.
 */
export function localPoint(event: { clientX: number; clientY: number }, element: Element): { x: number; y: number } {
  const rect = element.getBoundingClientRect();
  const el = element as HTMLElement;
  const sx = rect.width > 0 && el.clientWidth > 0 ? el.clientWidth / rect.width : 1;
  const sy = rect.height > 0 && el.clientHeight > 0 ? el.clientHeight / rect.height : 1;
  return { x: (event.clientX - rect.left) * sx, y: (event.clientY - rect.top) * sy };
}
