// Recomputation on demand: the latest request wins and at most one computation
// runs at a time. Requests made while one runs wait (only the newest is kept) and
// run after it, each after a yield so that input in between is handled.

export type Schedule = (run: () => void) => void;

const nextTask: Schedule = (run) => void setTimeout(run, 0);

export class LatestRunner<In, Out> {
  #compute: (input: In) => Out | Promise<Out>;
  #publish: (output: Out, input: In) => void;
  #schedule: Schedule;
  #pending: { input: In } | null = null;
  #busy = false;
  #disposed = false;

  constructor(compute: (input: In) => Out | Promise<Out>, publish: (output: Out, input: In) => void, schedule: Schedule = nextTask) {
    this.#compute = compute;
    this.#publish = publish;
    this.#schedule = schedule;
  }

  /** A computation is scheduled or running. */
  get busy(): boolean {
    return this.#busy;
  }

  /** Asks for a computation of `input`; replaces any request still waiting. */
  request(input: In): void {
    if (this.#disposed) return;
    this.#pending = { input };
    if (!this.#busy) {
      this.#busy = true;
      this.#schedule(() => void this.#run());
    }
  }

  /** Drops a waiting request (a running computation still finishes and publishes). */
  cancel(): void {
    this.#pending = null;
  }

  /** Nothing more runs or publishes. */
  dispose(): void {
    this.#disposed = true;
    this.#pending = null;
  }

  async #run(): Promise<void> {
    const next = this.#pending;
    this.#pending = null;
    if (next === null || this.#disposed) {
      this.#busy = false;
      return;
    }
    try {
      // A plain result is published at once; only a promise is waited for.
      const computed = this.#compute(next.input);
      const output = computed instanceof Promise ? await computed : computed;
      if (!this.#disposed) this.#publish(output, next.input);
    } catch (error) {
      console.error('Recomputation failed', error);
    }
    if (this.#pending !== null && !this.#disposed) this.#schedule(() => void this.#run());
    else this.#busy = false;
  }
}
