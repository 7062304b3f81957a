// The memory of the tables the oscillator lets go goes back to the page: the
// buffers their chains live in are handed over in a "spare" report instead of
// being left to the collector, so that freeing a large table (tens of
// megabytes at a time) never falls on the thread that renders, and the page
// fills them again with the next table's parts. A buffer that a table still in
// use reads stays. Belongs to the thread that renders.

import type { PlayTable } from './playTable';
import type { SpareReport } from './messages';

/** Posts a report with the buffers it hands over. */
export type PostSpare = (report: SpareReport, transfer: ArrayBuffer[]) => void;

/** Calls `take` with the buffer of each of the table's chains; the chains of one part, side by side, share one. */
function buffersOf(table: PlayTable, take: (buffer: ArrayBufferLike) => void): void {
  let last: ArrayBufferLike | null = null;
  for (const chain of table.frames) {
    const buffer = chain.buffer;
    if (buffer !== last) take(buffer);
    last = buffer;
  }
}

/** Tables let go between two releases: the one played before, the one fading out, the one that faded. */
const SLOTS = 4;

export class TableRelease {
  /** Tables let go since the last release, in fixed slots (dropping one allocates nothing). */
  private readonly dropped: Array<PlayTable | null> = new Array<PlayTable | null>(SLOTS).fill(null);

  constructor(private readonly post: PostSpare) {}

  /** `table` is played no more; its memory goes at the next release (past the slots, the collector's). */
  drop(table: PlayTable | null): void {
    if (table === null) return;
    const dropped = this.dropped;
    for (let i = 0; i < SLOTS; i++) if (dropped[i] === table) return;
    for (let i = 0; i < SLOTS; i++) {
      if (dropped[i] === null) {
        dropped[i] = table;
        return;
      }
    }
  }

  /** Hands back the buffers of the tables dropped that none of `inUse` reads. */
  release(inUse: ReadonlyArray<PlayTable | null>): void {
    const dropped = this.dropped.filter((table) => table !== null && !inUse.includes(table)) as PlayTable[];
    this.dropped.fill(null);
    if (dropped.length === 0) return;
    const keep = new Set<ArrayBufferLike>();
    for (const table of inUse) if (table !== null) buffersOf(table, (buffer) => keep.add(buffer));
    const buffers = new Set<ArrayBuffer>();
    for (const table of dropped) {
      buffersOf(table, (buffer) => {
        // A detached buffer (byte length 0) went back already.
        if (!keep.has(buffer) && buffer instanceof ArrayBuffer && buffer.byteLength > 0) buffers.add(buffer);
      });
    }
    if (buffers.size === 0) return;
    const list = [...buffers];
    try {
      this.post({ type: 'spare', buffers: list }, list);
    } catch {
      // Not handed over: the collector frees them here after all.
    }
  }
}
