// Pointer moves gathered between animation frames and handed over together, so a
// drag updates the table once per frame however many events arrive.

export type Schedule = (run: () => void) => void;

export class MoveQueue<T> {
  private items: T[] = [];
  private scheduled = false;

  /** `apply` gets every move since the last frame (never an empty list). */
  constructor(
    private readonly schedule: Schedule,
    private readonly apply: (items: T[]) => void,
  ) {}

  push(item: T): void {
    this.items.push(item);
    if (this.scheduled) return;
    this.scheduled = true;
    this.schedule(() => {
      this.scheduled = false;
      this.flush();
    });
  }

  /** Hands over the waiting moves now. */
  flush(): void {
    const items = this.items;
    this.items = [];
    if (items.length > 0) this.apply(items);
  }

  clear(): void {
    this.items = [];
  }
}

/** Runs the callback at the next animation frame, then `after` (a repaint request, say). */
export const onAnimationFrame =
  (after: () => void): Schedule =>
  (run) =>
    requestAnimationFrame(() => {
      run();
      after();
    });

/** The positions a move event stands for: the browser's coalesced ones when it has them. */
export function pointerSamples(event: PointerEvent): PointerEvent[] {
  const events = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : [];
  return events.length > 0 ? events : [event];
}
