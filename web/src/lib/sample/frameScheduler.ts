// Runs a computation at most once per animation frame on the latest input, so
// a slider dragged quickly costs one recomputation per painted frame, not one
// per input event. A computation may be given as steps (an iterator): they run
// for a few milliseconds per frame, so large layouts never hold the page for
// long; inputs pushed meanwhile wait, and the newest of them runs next.
import { paintOnFrame } from '$lib/canvas';

export type Steps = Iterator<unknown, unknown, undefined>;

/** Work per animation frame before the steps wait for the next one. */
export const stepBudgetMs = 8;

const isSteps = (value: unknown): value is Steps =>
  typeof value === 'object' && value !== null && typeof (value as Steps).next === 'function';

/** Runs steps to their end at once. */
export function finishSteps<T>(steps: Iterator<unknown, T, undefined>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

export class FrameScheduler<I> {
  #run: (input: I) => Steps | void;
  #latest: { input: I } | null = null;
  #work: Steps | null = null;
  #closed = false;
  #frame = paintOnFrame(() => this.#fire(performance.now() + stepBudgetMs));

  constructor(run: (input: I) => Steps | void) {
    this.#run = run;
  }

  /** Remembers the input; the computation runs on it at the next frame (after any still in progress). */
  push(input: I): void {
    if (this.#closed) return;
    this.#latest = { input };
    this.#frame.request();
  }

  /** Runs what is in progress and what waits, to the end, at once. */
  flush(): void {
    this.#frame.cancel();
    this.#fire(Infinity);
  }

  /** Drops waiting and unfinished work; later pushes are ignored. */
  close(): void {
    this.#frame.cancel();
    this.#latest = null;
    this.#work = null;
    this.#closed = true;
  }

  #fire(deadline: number): void {
    if (this.#closed) return;
    for (;;) {
      if (this.#work === null) {
        const latest = this.#latest;
        if (latest === null) return;
        this.#latest = null;
        const result = this.#run(latest.input);
        if (!isSteps(result)) continue;
        this.#work = result;
      }
      while (!this.#work.next().done) {
        if (performance.now() >= deadline) {
          this.#frame.request();
          return;
        }
      }
      this.#work = null;
      if (performance.now() >= deadline) {
        if (this.#latest !== null) this.#frame.request();
        return;
      }
    }
  }
}
