// A table that arrives in parts: "tableStart" announces its shape and how many
// chains will come, each "tablePart" brings some frames' chains in one
// transferred buffer, "tableEnd" closes it. The parts are only filed as they
// come (the page's mip cache made their chains clean, so nothing is left to
// do to their samples here); the table is ready the moment the last announced
// chain is in. The frames it keeps are taken from the table played before it
// when it switches in. Belongs to the thread that renders.

import { fillsGrid, readShape, withFrames, type PlayTable, type TableShape } from './playTable';
import { isRecord } from './records';

/** Whether `shape` is that of `table` (frame size, levels and grid). */
function sameShape(shape: TableShape, table: PlayTable, count: number): boolean {
  if (shape.n !== table.n || shape.rows !== table.rows || shape.layers !== table.layers) return false;
  if (count !== table.frames.length || shape.levels !== table.levels) return false;
  for (let k = 0; k < shape.levels; k++) if (shape.lengths[k] !== table.lengths[k]) return false;
  return true;
}

export class TableArrival {
  /** The table's shape; null when the start was malformed (its parts are then let go). */
  private readonly shape: TableShape | null;
  /** The frames that get no chain keep those of the table played before this one. */
  private readonly keep: boolean;
  private readonly frames: Array<Float32Array | undefined>;
  private readonly coming: number;
  private received = 0;
  /** A malformed part came: the table will not be played. */
  private spoiled = false;
  private ended = false;

  /** From a "tableStart" message. */
  constructor(message: Record<string, unknown>) {
    const shape = readShape(message);
    const count = message.count;
    const coming = message.coming;
    this.keep = message.keep === true;
    const valid =
      shape !== null &&
      typeof count === 'number' &&
      Number.isInteger(count) &&
      fillsGrid(count, shape) &&
      typeof coming === 'number' &&
      Number.isInteger(coming) &&
      coming >= 0 &&
      coming <= count &&
      (this.keep || coming === count);
    this.shape = valid ? shape : null;
    this.coming = valid ? (coming as number) : 0;
    this.frames = new Array<Float32Array | undefined>(valid ? (count as number) : 0);
  }

  /** Files a "tablePart": its chains become the frames at its indices. A malformed part spoils the table. */
  take(message: Record<string, unknown>): void {
    const shape = this.shape;
    if (shape === null || this.spoiled || this.ended) return;
    const { indices, chains } = message;
    const length = shape.chainLength;
    if (
      !(indices instanceof Int32Array) ||
      !(chains instanceof Float32Array) ||
      chains.length !== indices.length * length ||
      this.received + indices.length > this.coming
    ) {
      this.spoiled = true;
      return;
    }
    for (let k = 0; k < indices.length; k++) {
      const index = indices[k];
      if (!(index >= 0 && index < this.frames.length) || this.frames[index] !== undefined) {
        this.spoiled = true;
        return;
      }
      this.frames[index] = chains.subarray(k * length, (k + 1) * length);
    }
    this.received += indices.length;
  }

  /** No more parts come. */
  end(): void {
    this.ended = true;
  }

  /** Every announced chain is in, or none will come any more. */
  get settled(): boolean {
    return this.ended || this.shape === null || this.spoiled || this.received === this.coming;
  }

  /**
   * The table, once every announced chain is in, its other frames (when it
   * keeps them) those of `playing`; null for a table that is malformed, not
   * all in, or keeps the frames of a table of another shape.
   */
  table(playing: PlayTable | null): PlayTable | null {
    const shape = this.shape;
    if (shape === null || this.spoiled || this.received !== this.coming) return null;
    const frames = this.frames;
    if (this.keep) {
      if (playing === null || !sameShape(shape, playing, frames.length)) return null;
      for (let i = 0; i < frames.length; i++) frames[i] ??= playing.frames[i];
    }
    for (const frame of frames) if (frame === undefined) return null;
    return withFrames(shape, frames as Float32Array[]);
  }
}
