// The frames' mip chains for the oscillators, and what to send an oscillator
// when the table changes: the whole table when its shape or frame size
// changed, otherwise one message per frame object that is new; or, for an
// oscillator that takes large tables in parts, the same chains in parts; or,
// for an output that prepares its own mip levels, the frames' samples.

import { mipLength, mipmaps } from '$lib/lumencore';
import type { FrameMessage, TableMessage, TablePartMessage, TableStartMessage } from '../../worklet/messages';
import { cleanSamples } from '../../worklet/playTable';
import type { SampleFrameMessage, SampleTableMessage } from './audioOutput';

/**
 * Mip levels of a frame of n samples, as the native engine counts them:
 * floor(log2(max(floor(n / 2), 1))) + 1 in single precision (11 for 2048,
 * 8 for 256, 9 for 600).
 */
export function mipLevelCount(n: number): number {
  const half = Math.fround(Math.max(Math.floor(n / 2), 1));
  return Math.floor(Math.fround(Math.log2(half))) + 1;
}

/**
 * Chain samples of frames no longer in use kept for their return (by an undo
 * or redo), the most recently let go first: 64 MB, the chains of a table of
 * 1024 frames of 4096 samples.
 */
export const SPARE_CHAIN_SAMPLES = 1 << 24;

/**
 * Each frame's chain, computed once per frame object and kept while the frame
 * is in use (`keepOnly` says which are); chains of frames let go are kept up to
 * `spareSamples` in all, the oldest going first. Frames that only the undo
 * history holds get their chains again when they come back. Every chain is
 * made clean (no non-finite or denormal sample), so that the oscillator can
 * take a large table's chains as they come.
 */
export class MipCache {
  private readonly chains = new Map<Float32Array, Float32Array>();
  /** In the order they were let go. */
  private readonly spare = new Map<Float32Array, Float32Array>();
  private spareSize = 0;

  constructor(private readonly spareSamples = SPARE_CHAIN_SAMPLES) {}

  chain(frame: Float32Array): Float32Array {
    let chain = this.chains.get(frame);
    if (chain === undefined) {
      chain = this.spare.get(frame);
      if (chain !== undefined) {
        this.spare.delete(frame);
        this.spareSize -= chain.length;
      } else {
        chain = mipmaps(frame, mipLevelCount(frame.length));
        cleanSamples(chain);
      }
      this.chains.set(frame, chain);
    }
    return chain;
  }

  has(frame: Float32Array): boolean {
    return this.chains.has(frame) || this.spare.has(frame);
  }

  /** Chain samples held, in use and spare. */
  get samples(): number {
    let n = this.spareSize;
    for (const chain of this.chains.values()) n += chain.length;
    return n;
  }

  /** Lets go of the chains of every frame not in one of `tables`. */
  keepOnly(tables: ReadonlyArray<readonly Float32Array[] | undefined>): void {
    const keep = new Set<Float32Array>();
    const seen = new Set<readonly Float32Array[]>();
    for (const frames of tables) {
      if (frames === undefined || seen.has(frames)) continue;
      seen.add(frames);
      for (const frame of frames) keep.add(frame);
    }
    for (const [frame, chain] of this.chains) {
      if (keep.has(frame)) continue;
      this.chains.delete(frame);
      this.spare.set(frame, chain);
      this.spareSize += chain.length;
    }
    for (const [frame, chain] of this.spare) {
      if (this.spareSize <= this.spareSamples) break;
      this.spare.delete(frame);
      this.spareSize -= chain.length;
    }
  }

  /** Samples of the frames whose chains are still to compute. */
  missingSamples(frames: readonly Float32Array[]): number {
    let samples = 0;
    for (const frame of frames) if (!this.has(frame)) samples += frame.length;
    return samples;
  }
}

/** The table an oscillator last received. */
export interface SentTable {
  frames: readonly Float32Array[];
  n: number;
  rows: number;
  layers: number;
}

/** The whole-table message for frames of size n. */
export function tableMessage(
  frames: readonly Float32Array[],
  rows: number,
  layers: number,
  chain: (frame: Float32Array) => Float32Array,
): TableMessage {
  return { type: 'table', ...tableShape(frames, rows, layers), frames: frames.map(chain) };
}

/** What a table message says of the table besides its chains: frame size, grid and levels. */
function tableShape(frames: readonly Float32Array[], rows: number, layers: number) {
  const n = frames[0].length;
  const levels = mipLevelCount(n);
  return { n, rows, layers, levels, lengths: Array.from({ length: levels }, (_, k) => mipLength(n, k)) };
}

/**
 * What brings an oscillator holding `last` to `frames`: the indices whose
 * frame object changed when the frame size, frame count, rows and layers are
 * unchanged, else (`whole`) every index. `frames` must not be empty.
 */
export interface TransferPlan {
  whole: boolean;
  indices: number[];
}

export function transferPlan(last: SentTable | null, frames: readonly Float32Array[], rows: number, layers: number): TransferPlan {
  const n = frames[0].length;
  const sameShape = last !== null && last.n === n && last.frames.length === frames.length && last.rows === rows && last.layers === layers;
  const indices: number[] = [];
  frames.forEach((frame, index) => {
    if (!sameShape || frame !== last.frames[index]) indices.push(index);
  });
  return { whole: !sameShape, indices };
}

/**
 * The messages that bring an oscillator holding `last` to `frames`: one
 * "frame" per index whose frame object changed when the frame size, frame
 * count, rows and layers are unchanged (none when nothing changed), else one
 * "table". `frames` must not be empty.
 */
export function transferMessages(
  last: SentTable | null,
  frames: readonly Float32Array[],
  rows: number,
  layers: number,
  chain: (frame: Float32Array) => Float32Array,
): Array<TableMessage | FrameMessage> {
  const plan = transferPlan(last, frames, rows, layers);
  if (plan.whole) return [tableMessage(frames, rows, layers, chain)];
  return plan.indices.map((index) => ({ type: 'frame', index, mips: chain(frames[index]) }));
}

/** `transferMessages` for an output that takes the frames' samples in place of their chains. */
export function sampleMessages(
  last: SentTable | null,
  frames: readonly Float32Array[],
  rows: number,
  layers: number,
): Array<SampleTableMessage | SampleFrameMessage> {
  const plan = transferPlan(last, frames, rows, layers);
  if (plan.whole) return [{ type: 'table', n: frames[0].length, rows, layers, samples: frames }];
  return plan.indices.map((index) => ({ type: 'frame', index, samples: frames[index] }));
}

/** The start of the plan's transfer in parts. */
export function tableStartMessage(frames: readonly Float32Array[], rows: number, layers: number, plan: TransferPlan): TableStartMessage {
  return {
    type: 'tableStart',
    ...tableShape(frames, rows, layers),
    count: frames.length,
    coming: plan.indices.length,
    keep: !plan.whole,
  };
}

/**
 * The plan's chains in parts of at most `partSamples` samples (one chain at
 * least), each part in a buffer of its own to hand over, from `buffers`.
 */
export function* tableParts(
  frames: readonly Float32Array[],
  plan: TransferPlan,
  chain: (frame: Float32Array) => Float32Array,
  partSamples: number,
  buffers: PartBuffers = new PartBuffers(partSamples, 0),
): Generator<TablePartMessage> {
  const { indices } = plan;
  for (let at = 0; at < indices.length;) {
    const first = chain(frames[indices[at]]);
    const take = Math.min(indices.length - at, Math.max(1, Math.floor(partSamples / first.length)));
    const part: TablePartMessage = {
      type: 'tablePart',
      indices: Int32Array.from(indices.slice(at, at + take)),
      chains: buffers.take(take * first.length),
    };
    for (let k = 0; k < take; k++) part.chains.set(chain(frames[indices[at + k]]), k * first.length);
    at += take;
    yield part;
  }
}

/**
 * Buffers for the parts of tables sent in parts: the oscillator hands back
 * those of the tables it lets go, and they are filled again, so that neither
 * side allocates and frees tens of megabytes for every large change. Each
 * holds `partSamples` samples; up to `spareSamples` are kept.
 */
export class PartBuffers {
  private readonly spare: ArrayBuffer[] = [];

  constructor(
    private readonly partSamples: number,
    private readonly spareSamples: number,
  ) {}

  /** Keeps the buffers handed back that hold a part, up to the limit; the rest go to the collector. */
  give(buffers: unknown): void {
    if (!Array.isArray(buffers)) return;
    const bytes = this.partSamples * Float32Array.BYTES_PER_ELEMENT;
    for (const buffer of buffers) {
      if ((this.spare.length + 1) * this.partSamples > this.spareSamples) return;
      if (buffer instanceof ArrayBuffer && buffer.byteLength === bytes) this.spare.push(buffer);
    }
  }

  /** Buffers kept. */
  get count(): number {
    return this.spare.length;
  }

  /** `length` samples at the start of a part's buffer: a spare one, else a new one (larger when a part needs more). */
  take(length: number): Float32Array {
    if (length > this.partSamples) return new Float32Array(length);
    const buffer = this.spare.pop() ?? new ArrayBuffer(this.partSamples * Float32Array.BYTES_PER_ELEMENT);
    return new Float32Array(buffer, 0, length);
  }
}
