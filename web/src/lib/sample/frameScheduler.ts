// Runs a computation at most once per animation frame on the latest input, so
// a slider dragged quickly costs one recomputation per painted frame, not one
// per input event.

export type RequestFrame = (callback: () => void) => number;
export type CancelFrame = (handle: number) => void;

const defaultRequest: RequestFrame = (callback) =>
  typeof requestAnimationFrame === 'function' ? requestAnimationFrame(callback) : (setTimeout(callback, 16) as unknown as number);
const defaultCancel: CancelFrame = (handle) =>
  typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(handle) : clearTimeout(handle);

export class FrameScheduler<I> {
  #run: (input: I) => void;
  #request: RequestFrame;
  #cancel: CancelFrame;
  #handle: number | null = null;
  #latest: { input: I } | null = null;
  #closed = false;

  constructor(run: (input: I) => void, request: RequestFrame = defaultRequest, cancel: CancelFrame = defaultCancel) {
    this.#run = run;
    this.#request = request;
    this.#cancel = cancel;
  }

  /** Remembers the input; the computation runs on it at the next frame. */
  push(input: I): void {
    if (this.#closed) return;
    this.#latest = { input };
    this.#handle ??= this.#request(() => this.#fire());
  }

  /** Runs a waiting computation at once (nothing when none waits). */
  flush(): void {
    if (this.#handle !== null) this.#cancel(this.#handle);
    this.#fire();
  }

  /** Drops a waiting computation; later pushes are ignored. */
  close(): void {
    if (this.#handle !== null) this.#cancel(this.#handle);
    this.#handle = null;
    this.#latest = null;
    this.#closed = true;
  }

  #fire(): void {
    this.#handle = null;
    const latest = this.#latest;
    this.#latest = null;
    if (latest !== null && !this.#closed) this.#run(latest.input);
  }
}
