// Content that appears or goes away above the pointer moves what is under it:
// a note showing up over a list of sliders makes the second click of a
// double-click land on the note. A `PointerHold` keeps such content as it was
// while the pointer is over what it would move (below its edge, within its
// column), and lets it change once the pointer is above it or has left.

export interface Column {
  left: number;
  right: number;
}

/** Whether a pointer at (x, y) is over what a change at the edge `y = edge` would move. */
export function belowEdge(x: number, y: number, column: Column, edge: number): boolean {
  return x >= column.left && x <= column.right && y >= edge;
}

/** Page thread only. */
export class PointerHold<T> {
  /** The pointer is over what a change would move. */
  holding = $state(false);
  #kept: { value: T } | null = null;

  /** `live`, or while holding what was shown when the hold began. Call it from a derived value. */
  show(live: T): T {
    if (!this.holding || this.#kept === null) this.#kept = { value: live };
    return this.#kept.value;
  }

  /**
   * Watches the pointer against the bottom edge of `node` (an action): what
   * follows the node in its column is what a change there would move.
   */
  readonly track = (node: HTMLElement): { destroy(): void } => {
    let last: { x: number; y: number } | null = null;
    const update = () => {
      if (last === null) {
        this.holding = false;
        return;
      }
      const box = node.getBoundingClientRect();
      this.holding = box.width > 0 && belowEdge(last.x, last.y, box, box.bottom);
    };
    const onpointer = (event: PointerEvent) => {
      last = { x: event.clientX, y: event.clientY };
      update();
    };
    const onleave = (event: PointerEvent) => {
      // Out of the window (or a touch lifted): nothing is under the pointer any more.
      if (event.relatedTarget !== null) return;
      last = null;
      update();
    };
    const gone = () => {
      last = null;
      update();
    };
    const options = { capture: true, passive: true };
    window.addEventListener('pointermove', onpointer, options);
    window.addEventListener('pointerdown', onpointer, options);
    window.addEventListener('pointerout', onleave, options);
    window.addEventListener('scroll', update, options);
    window.addEventListener('blur', gone);
    return {
      destroy: () => {
        window.removeEventListener('pointermove', onpointer, options);
        window.removeEventListener('pointerdown', onpointer, options);
        window.removeEventListener('pointerout', onleave, options);
        window.removeEventListener('scroll', update, options);
        window.removeEventListener('blur', gone);
      },
    };
  };
}
