// A table that arrives in parts: "tableStart" announces its shape and how many
// chains will come, each "tablePart" brings some frames' chains in one
// transferred buffer, "tableEnd" closes it. The parts are only filed as they
// come; their samples are cleaned a bounded number per render quantum, so that
// taking in a large table never holds up the rendering, and the table is ready
// once every announced chain has come and been cleaned. Belongs to the thread
// that renders.

import { cleanSamples, fillsGrid, readShape, withFrames, type PlayTable, type TableShape } from './playTable';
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
  private readonly frames: Array<Float32Array | undefined>;
  private readonly coming: number;
  private received = 0;
  /** A malformed part came: the table will not be played. */
  private spoiled = false;
  private ended = false;
  /** Parts whose samples are still to clean, the first from `cleanAt` on. */
  private readonly dirty: Float32Array[] = [];
  private cleanAt = 0;

  /** From a "tableStart" message; `playing` is the table the frames without a chain keep. */
  constructor(message: Record<string, unknown>, playing: PlayTable | null) {
    const shape = readShape(message);
    const count = message.count;
    const coming = message.coming;
    const keep = message.keep === true;
    const valid =
      shape !== null &&
      typeof count === 'number' &&
      Number.isInteger(count) &&
      fillsGrid(count, shape) &&
      typeof coming === 'number' &&
      Number.isInteger(coming) &&
      coming >= 0 &&
      coming <= count &&
      (keep ? playing !== null && sameShape(shape, playing, count) : coming === count);
    this.shape = valid ? shape : null;
    this.coming = valid ? (coming as number) : 0;
    this.frames = valid ? (keep ? playing!.frames.slice() : new Array<Float32Array | undefined>(count as number)) : [];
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
      if (!(index >= 0 && index < this.frames.length)) {
        this.spoiled = true;
        return;
      }
      this.frames[index] = chains.subarray(k * length, (k + 1) * length);
    }
    this.received += indices.length;
    this.dirty.push(chains);
  }

  end(): void {
    this.ended = true;
  }

  /** Cleans up to `budget` samples of the parts taken; answers how many it cleaned. */
  clean(budget: number): number {
    let done = 0;
    while (done < budget && this.dirty.length > 0) {
      const part = this.dirty[0];
      const to = Math.min(part.length, this.cleanAt + budget - done);
      cleanSamples(part, this.cleanAt, to);
      done += to - this.cleanAt;
      this.cleanAt = to;
      if (to === part.length) {
        this.dirty.shift();
        this.cleanAt = 0;
      }
    }
    return done;
  }

  /** Ended, and every part taken is cleaned. */
  get done(): boolean {
    return this.ended && this.dirty.length === 0;
  }

  /** The table, once done: null when it was malformed or not every chain came. */
  result(): PlayTable | null {
    const shape = this.shape;
    if (!this.done || shape === null || this.spoiled || this.received !== this.coming) return null;
    for (const frame of this.frames) if (frame === undefined) return null;
    return withFrames(shape, this.frames as Float32Array[]);
  }

  static isPart(message: unknown): message is Record<string, unknown> {
    return isRecord(message) && message.type === 'tablePart';
  }
}
