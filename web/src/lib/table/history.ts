// The undo history's memory: every frame the undo and redo stacks of the table
// and of its drafts hold (and the drafts' own tables) is counted once by its
// buffer, however many snapshots share it. Past the budget the oldest steps
// go, the drafts' before the table's. Page thread only.
import type { Frame } from './frames';

/** Bytes of frames the undo history may hold: the table's and the drafts' stacks, and the drafts' tables. */
export const undoMemoryBudget = 512 * 1024 * 1024;

/** Something that holds undo steps and can give up its oldest one. */
export interface StepHolder {
  /** Drops the oldest step it holds; false when it holds none. */
  dropOldestStep(): boolean;
}

export class HistoryLedger {
  readonly budget: number;
  /** How many holds each frame buffer has. */
  #holds = new Map<ArrayBufferLike, number>();
  #bytes = 0;
  /** In the order their steps go. */
  #holders: StepHolder[] = [];

  constructor(budget = undoMemoryBudget) {
    this.budget = budget;
  }

  /** Bytes of the distinct frame buffers held. */
  get bytes(): number {
    return this.#bytes;
  }

  hold(frames: readonly Frame[]): void {
    for (const frame of frames) {
      const buffer = frame.buffer;
      const n = this.#holds.get(buffer) ?? 0;
      if (n === 0) this.#bytes += buffer.byteLength;
      this.#holds.set(buffer, n + 1);
    }
  }

  release(frames: readonly Frame[]): void {
    for (const frame of frames) {
      const buffer = frame.buffer;
      const n = this.#holds.get(buffer);
      if (n === undefined) continue;
      if (n > 1) {
        this.#holds.set(buffer, n - 1);
      } else {
        this.#holds.delete(buffer);
        this.#bytes -= buffer.byteLength;
      }
    }
  }

  /** Registers a holder; holders added with `first` give up their steps before the others. */
  addHolder(holder: StepHolder, first = false): void {
    if (first) this.#holders.unshift(holder);
    else this.#holders.push(holder);
  }

  /** Drops the oldest steps while the history is over its budget. */
  trim(): void {
    while (this.#bytes > this.budget) {
      if (!this.#holders.some((holder) => holder.dropOldestStep())) return;
    }
  }
}
