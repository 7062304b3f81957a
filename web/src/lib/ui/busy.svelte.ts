// Long work on the page thread: each task shows its label in the busy overlay
// while it runs. Page thread only.
import { nextFrame, nextTurn } from './frame';

export interface BusyTask {
  id: number;
  label: string;
}

export class BusyStore {
  tasks = $state.raw<BusyTask[]>([]);
  active = $derived(this.tasks.length > 0);
  /** The newest task's label, or empty. */
  label = $derived(this.tasks.at(-1)?.label ?? '');

  #nextId = 1;

  push(label: string): number {
    const id = this.#nextId++;
    this.tasks = [...this.tasks, { id, label }];
    return id;
  }

  remove(id: number): void {
    this.tasks = this.tasks.filter((t) => t.id !== id);
  }

  /**
   * Shows the label, lets the overlay paint (one frame, then one zero-delay
   * timeout), runs `fn` and answers its result. The task goes in every case.
   */
  async run<T>(label: string, fn: () => T | Promise<T>): Promise<T> {
    const id = this.push(label);
    try {
      await nextFrame();
      await nextTurn();
      return await fn();
    } finally {
      this.remove(id);
    }
  }
}

export const busyStore = new BusyStore();

export function runBusy<T>(label: string, fn: () => T | Promise<T>): Promise<T> {
  return busyStore.run(label, fn);
}
