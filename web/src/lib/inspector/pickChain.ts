// The size picker's picks, run one after another on a promise chain. A pick first
// undoes the previous one when the table is still exactly as that pick left it, so
// successive picks replace each other instead of piling up undo steps; an edit made
// in between is never undone.
import type { Frame } from '$lib/table/frames';
import type { Shape } from '$lib/table/reshape';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { modeOf, resizingLabel, sameShape, type RememberedShape, type SizeMode } from './sizePicker';

export type RunBusy = <T>(label: string, fn: () => T | Promise<T>) => Promise<T>;

/** The table as a pick left it: its lists by identity and its shape. */
interface Mark {
  frames: readonly Frame[];
  keys: readonly boolean[];
  rows: number;
  layers: number;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function tableShape(t: Pick<TableModel, 'cols' | 'rows' | 'layers'>): Shape {
  return { cols: t.cols, rows: t.rows, layers: t.layers };
}

export class PickChain {
  #table: TableModel;
  #busy: RunBusy;
  #notify: (text: string) => void;
  #chain: Promise<void> = Promise.resolve();
  #after: Mark | null = null;

  constructor(table: TableModel, busy: RunBusy, notify: (text: string) => void) {
    this.#table = table;
    this.#busy = busy;
    this.#notify = notify;
  }

  /** Opening the picker: answers the table's shape to remember and its mode, and forgets any earlier pick. */
  open(): { remembered: RememberedShape; mode: SizeMode } {
    this.#after = null;
    const t = this.#table;
    const shape = tableShape(t);
    return { remembered: { ...shape, keyed: t.keys.filter(Boolean).length >= 2 }, mode: modeOf(shape) };
  }

  /** Queues a pick of `shape`; resolves when it (and every pick before it) has run. */
  pick(shape: Shape, spectral: boolean): Promise<void> {
    return this.#queue(() => this.#pick(shape, spectral));
  }

  /** Queues the undo of the previous pick (Cancel, Escape). */
  cancel(): Promise<void> {
    return this.#queue(async () => this.#undoPrevious());
  }

  /** Resolves when every queued pick has run. */
  settled(): Promise<void> {
    return this.#chain;
  }

  #queue(step: () => Promise<void>): Promise<void> {
    this.#chain = this.#chain.then(step).catch((error: unknown) => this.#notify(errorText(error)));
    return this.#chain;
  }

  #mark(): Mark {
    const t = this.#table;
    return { frames: t.frames, keys: t.keys, rows: t.rows, layers: t.layers };
  }

  #undoPrevious(): void {
    const after = this.#after;
    this.#after = null;
    if (after === null) return;
    const now = this.#mark();
    if (now.frames === after.frames && now.keys === after.keys && now.rows === after.rows && now.layers === after.layers) {
      this.#table.undo();
    }
  }

  async #pick(shape: Shape, spectral: boolean): Promise<void> {
    const t = this.#table;
    if (sameShape(tableShape(t), shape)) return;
    this.#undoPrevious();
    if (sameShape(tableShape(t), shape)) return;
    const error = await this.#busy(resizingLabel(shape), () => t.resize(shape.cols, shape.rows, spectral, shape.layers));
    if (error !== null) {
      this.#notify(error);
      return;
    }
    // An empty table keeps its (absent) shape: nothing to undo later.
    if (sameShape(tableShape(t), shape)) this.#after = this.#mark();
  }
}
