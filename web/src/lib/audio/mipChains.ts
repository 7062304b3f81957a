// The frames' mip chains for the oscillators, and what to send an oscillator
// when the table changes: the whole table when its shape or frame size
// changed, otherwise one message per frame object that is new.

import { mipLength, mipmaps } from '$lib/lumencore';
import type { FrameMessage, TableMessage } from '../../worklet/messages';

/**
 * Mip levels of a frame of n samples, as the native engine counts them:
 * floor(log2(max(floor(n / 2), 1))) + 1 in single precision (11 for 2048,
 * 8 for 256, 9 for 600).
 */
export function mipLevelCount(n: number): number {
  const half = Math.fround(Math.max(Math.floor(n / 2), 1));
  return Math.floor(Math.fround(Math.log2(half))) + 1;
}

/** Each frame's chain, computed once per frame object and kept while the frame lives. */
export class MipCache {
  private readonly chains = new WeakMap<Float32Array, Float32Array>();

  chain(frame: Float32Array): Float32Array {
    let chain = this.chains.get(frame);
    if (chain === undefined) {
      chain = mipmaps(frame, mipLevelCount(frame.length));
      this.chains.set(frame, chain);
    }
    return chain;
  }

  has(frame: Float32Array): boolean {
    return this.chains.has(frame);
  }

  /** Samples of the frames whose chains are still to compute. */
  missingSamples(frames: readonly Float32Array[]): number {
    let samples = 0;
    for (const frame of frames) if (!this.chains.has(frame)) samples += frame.length;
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
  const n = frames[0].length;
  const levels = mipLevelCount(n);
  return {
    type: 'table',
    n,
    rows,
    layers,
    levels,
    lengths: Array.from({ length: levels }, (_, k) => mipLength(n, k)),
    frames: frames.map(chain),
  };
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
  const n = frames[0].length;
  const sameShape =
    last !== null &&
    last.n === n &&
    last.frames.length === frames.length &&
    last.rows === rows &&
    last.layers === layers;
  if (!sameShape) return [tableMessage(frames, rows, layers, chain)];
  const messages: FrameMessage[] = [];
  frames.forEach((frame, index) => {
    if (frame !== last.frames[index]) messages.push({ type: 'frame', index, mips: chain(frame) });
  });
  return messages;
}
