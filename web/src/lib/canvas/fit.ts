// Sizing a canvas's backing store to its box and mapping pointer positions into the
// box's CSS pixels.

export interface FittedCanvas {
  ctx: CanvasRenderingContext2D;
  /** The box in CSS pixels; drawing coordinates use these units. */
  width: number;
  height: number;
}

// The CSS zoom of the page (the interface size) is read once and kept: reading it
// costs a style update, which would otherwise come once per canvas drawn. Size
// changes (which a zoom change causes) forget it.
let knownZoom: number | null = null;

/** Forgets the CSS zoom read last; the next `pixelRatio` reads it again. */
export function forgetZoom(): void {
  knownZoom = null;
}

if (typeof window !== 'undefined') window.addEventListener?.('resize', forgetZoom);

/** Device pixels per CSS pixel of the element, including CSS zoom where the browser reports it. */
export function pixelRatio(element: Element): number {
  const dpr = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  if (knownZoom === null) {
    const zoom = (element as Element & { currentCSSZoom?: number }).currentCSSZoom;
    knownZoom = typeof zoom === 'number' && Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
  }
  return dpr * knownZoom;
}

/**
 * Sizes the backing store to the box × the pixel ratio (at least 1 × 1, touched only
 * when different), sets the transform to that ratio, full opacity, and clears.
 * Null when the canvas has no 2-D context (for example when it is too large).
 * `box` gives the CSS size when the caller knows it (a canvas of fixed size), which
 * saves a layout: many small canvases drawn together then cost one layout, not one each.
 */
export function fitCanvas(canvas: HTMLCanvasElement, box?: { width: number; height: number }): FittedCanvas | null {
  const width = box?.width ?? canvas.clientWidth;
  const height = box?.height ?? canvas.clientHeight;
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
