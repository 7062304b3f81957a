// A size that the page feeds back into its own layout (the room a panel needs,
// the centre's height, the footer's), read after each resize and handed on at the
// next animation frame. Handed on inside the resize observer's callback, the
// change would lay the page out again within the same frame; when that does not
// settle there, the browser ends the loop with the error "ResizeObserver loop
// completed with undelivered notifications". A frame later the change simply
// starts the next round of observations.

/** The size read: one of the element's own measures. */
export type LayoutSizeField = 'offsetHeight' | 'clientHeight';

export interface LayoutSizeParams {
  field: LayoutSizeField;
  set: (px: number) => void;
}

/**
 * Action: calls `set` with the element's size when it mounts, and then once in
 * the animation frame after each change (the newest size).
 */
export function layoutSize(node: HTMLElement, params: LayoutSizeParams): { update(next: LayoutSizeParams): void; destroy(): void } {
  let current = params;
  let size = node[current.field];
  let frame = 0;
  const hand = () => {
    frame = 0;
    current.set(size);
  };
  const observer = new ResizeObserver(() => {
    size = node[current.field];
    if (frame === 0) frame = requestAnimationFrame(hand);
  });
  current.set(size);
  observer.observe(node);
  return {
    update(next) {
      current = next;
    },
    destroy() {
      observer.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    },
  };
}
