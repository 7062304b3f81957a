// A Svelte action that keeps a popover beside the control it belongs to and
// whole in the window (fixed, so no scrolling panel cuts it off): placed when
// it shows, and again when it or the window changes size or anything scrolls.
import { placePopover, type PopoverOptions } from './popoverPlace';

export interface PlacedParams extends PopoverOptions {
  anchor: HTMLElement | undefined;
}

/**
 * The CSS zoom an element is drawn at (the interface size on the root element of
 * the stand-alone page): boxes are measured zoomed, while lengths in its styles
 * are zoomed again.
 */
export function cssZoom(el: HTMLElement): number {
  const zoom = (el as HTMLElement & { currentCSSZoom?: number }).currentCSSZoom;
  if (typeof zoom === 'number' && zoom > 0) return zoom;
  return el.offsetWidth > 0 ? el.getBoundingClientRect().width / el.offsetWidth : 1;
}

export function placed(node: HTMLElement, params: PlacedParams) {
  let current = params;
  node.style.position = 'fixed';

  function place(): void {
    const anchor = current.anchor;
    if (anchor === undefined) return;
    const a = anchor.getBoundingClientRect();
    const own = node.getBoundingClientRect();
    const view = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    const p = placePopover(
      { left: a.left, top: a.top, width: a.width, height: a.height },
      { width: own.width, height: own.height },
      view,
      current,
    );
    const zoom = cssZoom(node);
    node.style.left = `${p.left / zoom}px`;
    node.style.top = `${p.top / zoom}px`;
    node.dataset.side = p.side;
  }

  place();
  const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
  observer?.observe(node);
  window.addEventListener('resize', place);
  window.addEventListener('scroll', place, true);
  return {
    update(next: PlacedParams) {
      current = next;
      place();
    },
    destroy() {
      observer?.disconnect();
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    },
  };
}
