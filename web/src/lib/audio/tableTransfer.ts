// Table transfer: brings the output to the page's table (or a preview's) with
// no more than it needs: the whole table when its shape or frame size changed,
// else each frame object that is new. Outputs that take mip chains get each
// frame's chain, computed once per frame object; the plug-in, which prepares
// its own levels, gets the samples. A large change is prepared and sent between
// page tasks, so that loading or reshaping a large table never stalls the page.
// Table messages go in the order the tables were asked for; every other
// message (notes, controls, settings) goes at once and acts on the table that
// plays, except that an output with no table yet gets its first table first.
// Main thread only.

import type { AudioOutput, OutputMessage } from './audioOutput';
import {
  PartBuffers,
  sampleMessages,
  tableParts,
  tableStartMessage,
  transferMessages,
  transferPlan,
  type MipCache,
  type SentTable,
} from './mipChains';

export interface PageTable {
  frames: readonly Float32Array[];
  rows: number;
  layers: number;
}

/**
 * Up to this many frame samples, a change goes at once: the chains to compute
 * for it, or the samples or chains to send. A larger one is done in slices of
 * at most SLICE_MS between page tasks (or, to an output that takes them, in
 * parts).
 */
const AT_ONCE_SAMPLES = 65536;
const SLICE_MS = 8;
/** Chain samples per part of a table sent in parts (1 MB): each part goes in a task of its own. */
const PART_SAMPLES = 1 << 18;
/** Part buffers handed back kept for the next parts: a table of 1024 frames of 4096 samples (32 MB). */
const SPARE_PART_SAMPLES = 1 << 23;

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export class TableTransfer {
  /** The page's table as last given; it plays again when a preview ends. */
  page: PageTable | null = null;
  /** A table given before any output existed. */
  private pending: PageTable | null = null;
  private lastSent: SentTable | null = null;
  /** The table the output is to get next while it is prepared in slices. */
  private next: PageTable | null = null;
  /** Messages held back while the output has no table yet, until its first one has gone. */
  private outbox: OutputMessage[] = [];
  private building: Promise<void> | null = null;
  private readonly partBuffers = new PartBuffers(PART_SAMPLES, SPARE_PART_SAMPLES);

  /**
   * `output`: the output in use, if any. `mips`: the frames' chains, computed
   * ahead (before an output exists) when `chainsAhead`: outputs will take chains.
   */
  constructor(
    private readonly output: () => AudioOutput | null,
    private readonly mips: MipCache,
    private readonly chainsAhead: boolean,
    private readonly log: (...args: unknown[]) => void,
  ) {}

  /**
   * Posts a message to the output at once; while its first table is still
   * being prepared or sent, after that table (a note then plays the table
   * from its start).
   */
  post(message: OutputMessage): void {
    if (this.building !== null && this.lastSent === null) this.outbox.push(message);
    else this.output()?.post(message);
  }

  /** Resolves once no table is being prepared and every held-back message has gone. */
  async settled(): Promise<void> {
    while (this.building !== null) await this.building;
  }

  /** The first output is in place: it gets the table given before it. */
  attached(): void {
    const pending = this.pending;
    this.pending = null;
    if (pending !== null) this.transfer(pending.frames, pending.rows, pending.layers);
  }

  /** A new output in place of a failed one: it gets the last table whole (or the one being prepared, when it is ready). */
  replaced(): void {
    const last = this.building === null ? this.lastSent : null;
    this.lastSent = null;
    if (last !== null) this.transfer(last.frames, last.rows, last.layers);
  }

  /** The oscillator handed back the buffers of tables it let go: they carry the next parts. */
  spare(buffers: unknown): void {
    this.partBuffers.give(buffers);
  }

  /** Rows of the table the output has or is about to get. */
  latestRows(): number {
    return (this.next ?? this.lastSent)?.rows ?? 1;
  }

  /**
   * Brings the output to these frames (none: nothing changes). Kept for later
   * while no output exists. A large change is prepared in slices first.
   */
  transfer(frames: readonly Float32Array[], rows: number, layers: number): void {
    if (frames.length === 0) return;
    const table = { frames, rows, layers };
    if (this.output() === null) this.pending = table;
    if (this.building !== null || this.isLarge(table)) {
      // The same table asked for again (by each of a dialog's previews) changes nothing.
      const waiting = this.next;
      if (waiting === null || waiting.frames !== frames || waiting.rows !== rows || waiting.layers !== layers) this.next = table;
      this.building ??= this.prepare();
      return;
    }
    if (this.output() !== null) this.send(table);
    this.pruneChains();
  }

  /** How tables go: as the output takes them, or before there is one, as the outputs to come will. */
  private form() {
    return this.output()?.tableForm ?? (this.chainsAhead ? 'chains' : 'samples');
  }

  /**
   * More than one task's work: chains to compute, or a change that goes in
   * slices or parts. Such a change goes a task later at least, so that what
   * the same update posts (inside the plug-in, the table's name) goes ahead of it.
   */
  private isLarge(table: PageTable): boolean {
    const form = this.form();
    if (form !== 'samples' && this.mips.missingSamples(table.frames) > AT_ONCE_SAMPLES) return true;
    if (form === 'chains' || this.output() === null) return false;
    const plan = transferPlan(this.lastSent, table.frames, table.rows, table.layers);
    return plan.indices.length * table.frames[0].length > AT_ONCE_SAMPLES;
  }

  /**
   * Lets go of the chains of frames that no table the output has or is to
   * get holds (the undo history keeps frames, not their chains).
   */
  private pruneChains(): void {
    if (this.form() === 'samples') return;
    this.mips.keepOnly([this.lastSent?.frames, this.next?.frames, this.pending?.frames, this.page?.frames]);
  }

  private messages(table: PageTable): OutputMessage[] {
    const { frames, rows, layers } = table;
    if (this.form() === 'samples') return sampleMessages(this.lastSent, frames, rows, layers);
    return transferMessages(this.lastSent, frames, rows, layers, (f) => this.mips.chain(f));
  }

  private send(table: PageTable): void {
    const output = this.output();
    for (const message of this.messages(table)) output?.post(message);
    this.sent(table);
  }

  /** The output has every message of `table`: the messages held back for it follow. */
  private sent(table: PageTable): void {
    this.lastSent = { frames: table.frames, n: table.frames[0].length, rows: table.rows, layers: table.layers };
    const held = this.outbox;
    this.outbox = [];
    for (const message of held) this.post(message);
  }

  /**
   * `send` with pauses between the frames' messages (each message copies a
   * chain or the samples): the output takes the changed frames over a few
   * tasks. A newer table asked for meanwhile goes on from the frames sent so far.
   */
  private async sendInSlices(table: PageTable, pause: () => Promise<void>): Promise<void> {
    const output = this.output();
    if (output === null) return;
    const { frames, rows, layers } = table;
    const messages = this.messages(table);
    if (messages.length === 0 || messages[0].type === 'table') {
      this.send(table);
      return;
    }
    const frameMessages = messages as Array<{ index: number }>;
    // What the output holds, frame by frame, as the messages go.
    const holds = [...frames];
    for (const message of frameMessages) holds[message.index] = this.lastSent!.frames[message.index];
    this.lastSent = { frames: holds, n: frames[0].length, rows, layers };
    for (let k = 0; k < messages.length; k++) {
      output.post(messages[k]);
      holds[frameMessages[k].index] = frames[frameMessages[k].index];
      await pause();
      if (this.output() !== output) {
        // A new output after a failure: it gets the whole table.
        this.next ??= table;
        return;
      }
      if (this.next !== null) return;
    }
    this.sent(table);
  }

  /**
   * `send` for an output that takes tables in parts: the changed frames'
   * chains in parts of PART_SAMPLES, each a new buffer handed over in a task
   * of its own, so that the oscillator's thread receives them a few at a time
   * between its render calls. It plays its table until all have come; a newer
   * table asked for meanwhile follows this one.
   */
  private async sendInParts(table: PageTable): Promise<void> {
    const output = this.output();
    if (output === null) return;
    const { frames, rows, layers } = table;
    const plan = transferPlan(this.lastSent, frames, rows, layers);
    if (plan.indices.length === 0) return;
    output.post(tableStartMessage(frames, rows, layers, plan));
    try {
      for (const part of tableParts(frames, plan, (f) => this.mips.chain(f), PART_SAMPLES, this.partBuffers)) {
        output.post(part, [part.indices.buffer, part.chains.buffer]);
        await nextTask();
        if (this.output() !== output) {
          // A new output after a failure: it gets the whole table.
          this.next ??= table;
          return;
        }
      }
    } finally {
      output.post({ type: 'tableEnd' });
    }
    this.sent(table);
  }

  /** Computes the chains of `next` (the latest table asked for) in slices, then sends it. */
  private async prepare(): Promise<void> {
    try {
      // Starts in a task of its own: the caller has `building` set by then,
      // and tables asked for in the same task are prepared once.
      await nextTask();
      let sliceStart = performance.now();
      const pause = async (): Promise<void> => {
        if (performance.now() - sliceStart < SLICE_MS) return;
        await nextTask();
        sliceStart = performance.now();
      };
      let table = this.next;
      while (table !== null) {
        this.pruneChains();
        for (const frame of this.form() === 'samples' ? [] : table.frames) {
          if (this.next !== table) break;
          if (this.mips.has(frame)) continue;
          this.mips.chain(frame);
          await pause();
        }
        if (this.next === table) {
          this.next = null;
          if (this.form() === 'chainParts') await this.sendInParts(table);
          else await this.sendInSlices(table, pause);
        }
        table = this.next;
      }
    } catch (error) {
      this.next = null;
      this.log('Couldn’t prepare the table for the audio', error);
    } finally {
      this.building = null;
      this.pruneChains();
      const held = this.outbox;
      this.outbox = [];
      for (const message of held) this.post(message);
    }
  }
}
