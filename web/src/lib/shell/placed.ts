// A Svelte action that keeps a popover beside the control it belongs to and
// whole in the window (fixed, so no scrolling panel cuts it off): placed when
// it shows, and again when it or the window changes size or anything scrolls.
import { placePopover, type PopoverOptions } from './popoverPlace';

export interface PlacedParams extends PopoverOptions {
  anchor: HTMLElement | undefined;
}

export function placed(node: HTMLElement, params: PlacedParams) {
  let current = params;
  node.style.position = 'fixed';

  function place(): void {
    const anchor = current.anchor;
    if (anchor === undefined) return;
    const r = anchor.getBoundingClientRect();
    const view = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    const p = placePopover({ left: r.left, top: r.top, width: r.width, height: r.height }, { width: node.offsetWidth, height: node.offsetHeight }, view, current);
    node.style.left = `${p.left}px`;
    node.style.top = `${p.top}px`;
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
