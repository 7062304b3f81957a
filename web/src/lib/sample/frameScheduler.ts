// Runs a computation at most once per animation frame on the latest input, so
// a slider dragged quickly costs one recomputation per painted frame, not one
// per input event.
import { paintOnFrame } from '$lib/canvas';

export class FrameScheduler<I> {
  #run: (input: I) => void;
  #latest: { input: I } | null = null;
  #closed = false;
  #frame = paintOnFrame(() => this.#fire());

  constructor(run: (input: I) => void) {
    this.#run = run;
  }

  /** Remembers the input; the computation runs on it at the next frame. */
  push(input: I): void {
    if (this.#closed) return;
    this.#latest = { input };
    this.#frame.request();
  }

  /** Runs a waiting computation at once (nothing when none waits). */
  flush(): void {
    this.#frame.now();
  }

  /** Drops a waiting computation; later pushes are ignored. */
  close(): void {
    this.#frame.cancel();
    this.#latest = null;
    this.#closed = true;
  }

  #fire(): void {
    const latest = this.#latest;
    this.#latest = null;
    if (latest !== null && !this.#closed) this.#run(latest.input);
  }
}
