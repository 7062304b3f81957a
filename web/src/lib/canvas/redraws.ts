// Redrawing on size changes, held while the shell slides a panel, and paints
// coalesced to one per animation frame.
import { setRedrawHold } from '$lib/ui/slide';
import { forgetZoom } from './fit';

type Redraw = () => void;

let holds = 0;
const held = new Set<Redraw>();

/** Starts collecting redraws (each runs once at the release). Holds nest. */
export function holdRedraws(): void {
  holds++;
}

/** Ends a hold; when the last hold ends, runs every collected redraw once. */
export function releaseRedraws(): void {
  if (holds === 0) return;
  holds--;
  if (holds > 0) return;
  const pending = [...held];
  held.clear();
  for (const redraw of pending) redraw();
}

// The shell holds redraws while a side panel slides.
setRedrawHold(holdRedraws, releaseRedraws);

/** Runs `redraw` now, or collects it while redraws are held. */
export function requestRedraw(redraw: Redraw): void {
  if (holds > 0) held.add(redraw);
  else redraw();
}

/** Calls `redraw` on every size change of `element` (and once when observing starts). Returns the disposer. */
export function observeResize(element: Element, redraw: Redraw): () => void {
  if (typeof ResizeObserver === 'undefined') {
    requestRedraw(redraw);
    return () => {};
  }
  const observer = new ResizeObserver(() => {
    forgetZoom();
    requestRedraw(redraw);
  });
  observer.observe(element);
  return () => {
    observer.disconnect();
    held.delete(redraw);
  };
}

export interface FramePainter {
  /** Paints at the next animation frame; several requests before it make one paint. */
  request(): void;
  /** Paints now (dropping a pending request). */
  now(): void;
  cancel(): void;
}

/** Coalesces paint requests into one call of `paint` per animation frame. */
export function paintOnFrame(paint: () => void): FramePainter {
  let id: number | null = null;
  const raf: (cb: () => void) => number =
    typeof requestAnimationFrame === 'function' ? requestAnimationFrame : (cb) => setTimeout(cb, 16) as unknown as number;
  const caf: (n: number) => void = typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame : clearTimeout;
  const cancel = () => {
    if (id !== null) caf(id);
    id = null;
  };
  return {
    request() {
      if (id !== null) return;
      id = raf(() => {
        id = null;
        paint();
      });
    },
    now() {
      cancel();
      paint();
    },
    cancel,
  };
}

/** Paints on every size change of `element` until the returned disposer runs, which also drops a pending paint. */
export function paintOnResize(element: Element, painter: FramePainter): () => void {
  const stop = observeResize(element, painter.request);
  return () => {
    stop();
    painter.cancel();
  };
}
