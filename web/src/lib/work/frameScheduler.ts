// Runs a computation at most once per animation frame on the latest input, so
// a slider dragged quickly costs one recomputation per painted frame, not one
// per input event. A computation may be given as steps (an iterator): they run
// for a few milliseconds per frame, so large tables never hold the page for
// long; inputs pushed meanwhile wait, and only the newest of them runs next.
// The dialogs' previews, the Inspector's effect drag and the Sample and Image
// dialogs all recompute through it. Page thread only.
import { paintOnFrame } from '$lib/canvas';

export type Steps<T = unknown> = Iterator<unknown, T, undefined>;

/**
 * When to run next: calls `run` once, later (an animation frame by default). It
 * may answer a function that calls the run off.
 */
export type Schedule = (run: () => void) => (() => void) | void;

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

/**
 * A task of its own just after the next animation frame: the work then never
 * lengthens the task that paints the frame. Without animation frames (outside a
 * page), a timer every 16 ms runs it.
 */
function nextFrame(run: () => void): () => void {
  let task: ReturnType<typeof setTimeout> | null = null;
  const frames = typeof requestAnimationFrame === 'function';
  const frame = paintOnFrame(() => {
    if (!frames) return run();
    task = setTimeout(() => {
      task = null;
      run();
    }, 0);
  });
  frame.request();
  return () => {
    frame.cancel();
    if (task !== null) clearTimeout(task);
    task = null;
  };
}

export interface FrameSchedulerOptions {
  schedule?: Schedule;
  /** The clock the budget is measured with (milliseconds). */
  now?: () => number;
  budgetMs?: number;
}

export class FrameScheduler<I> {
  #run: (input: I) => Steps | void;
  #schedule: Schedule;
  #now: () => number;
  #budget: number;
  #latest: { input: I } | null = null;
  #work: Steps | null = null;
  #closed = false;
  /** The scheduled run, if any: a later run with another ticket does nothing. */
  #ticket = 0;
  #scheduled: { ticket: number; cancel: (() => void) | void } | null = null;

  constructor(run: (input: I) => Steps | void, options: FrameSchedulerOptions = {}) {
    this.#run = run;
    this.#schedule = options.schedule ?? nextFrame;
    this.#now = options.now ?? (() => performance.now());
    this.#budget = options.budgetMs ?? stepBudgetMs;
  }

  /** Work per scheduled run (milliseconds); a change applies from the next run. */
  get budgetMs(): number {
    return this.#budget;
  }
  set budgetMs(ms: number) {
    this.#budget = ms;
  }

  /** Work is waiting or unfinished. */
  get busy(): boolean {
    return this.#latest !== null || this.#work !== null;
  }

  /** Remembers the input; the computation runs on it at the next frame (after any still in progress). */
  push(input: I): void {
    if (this.#closed) return;
    this.#latest = { input };
    this.#request();
  }

  /**
   * Brings the work to its end at once: unfinished work is finished, unless a
   * newer input waits, which then replaces it (only the newest matters now).
   * With `budgetMs`, works for that long and leaves the rest to the next frames.
   */
  flush(budgetMs = Infinity): void {
    this.#unschedule();
    if (this.#latest !== null) this.#work = null;
    this.#fire(this.#now() + budgetMs);
  }

  /** Drops waiting and unfinished work; later pushes run as usual. */
  cancel(): void {
    this.#unschedule();
    this.#latest = null;
    this.#work = null;
  }

  /** Drops waiting and unfinished work; later pushes are ignored. */
  close(): void {
    this.cancel();
    this.#closed = true;
  }

  #request(): void {
    if (this.#scheduled !== null || this.#closed) return;
    const ticket = ++this.#ticket;
    this.#scheduled = { ticket, cancel: undefined };
    const cancel = this.#schedule(() => {
      if (this.#scheduled?.ticket !== ticket) return;
      this.#scheduled = null;
      this.#fire(this.#now() + this.#budget);
    });
    if (this.#scheduled?.ticket === ticket) this.#scheduled.cancel = cancel;
  }

  #unschedule(): void {
    this.#scheduled?.cancel?.();
    this.#scheduled = null;
  }

  #fire(deadline: number): void {
    if (this.#closed) return;
    for (;;) {
      if (this.#work === null) {
        const latest = this.#latest;
        if (latest === null) return;
        this.#latest = null;
        const result = this.#guard(() => this.#run(latest.input));
        if (!isSteps(result)) continue;
        this.#work = result;
      }
      const work = this.#work;
      for (;;) {
        const step = this.#guard(() => work.next());
        // Cancelled (or closed) by the step itself.
        if (this.#work !== work) return;
        if (step === undefined || step.done) break;
        if (this.#now() >= deadline) {
          this.#request();
          return;
        }
      }
      this.#work = null;
      if (this.#now() >= deadline) {
        if (this.#latest !== null) this.#request();
        return;
      }
    }
  }

  /** A failed computation is reported and dropped; later inputs still run. */
  #guard<T>(call: () => T): T | undefined {
    try {
      return call();
    } catch (error) {
      console.error('Recomputation failed', error);
      return undefined;
    }
  }
}
