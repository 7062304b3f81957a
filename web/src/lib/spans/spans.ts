// Spans between consecutive keyframes of a row and the state of their fills, told by
// frame identity. Pure.
import type { Frame } from '$lib/table';

export type SpanState = 'empty' | 'edited' | 'filled' | 'stale';

/** The frames a fill wrote, and the keyframes it was made from (the objects themselves). */
export interface FillRecord {
  a: Frame;
  b: Frame;
  between: Frame[];
}

export const spanKey = (a: number, b: number) => `${a}-${b}`;

/** Pairs of consecutive keyframes with at least one frame between them, in order. */
export function spanPairs(keys: readonly boolean[]): [number, number][] {
  const out: [number, number][] = [];
  let prev = -1;
  for (let i = 0; i < keys.length; i++) {
    if (!keys[i]) continue;
    if (prev >= 0 && i - prev >= 2) out.push([prev, i]);
    prev = i;
  }
  return out;
}

/**
 * empty: no record, a record of another length, or none of its in-between frames in
 * place; edited: some but not all in place; filled: all in place and both keyframes
 * are the recorded ones; stale: all in place but a keyframe was replaced.
 */
export function spanState(record: FillRecord | undefined, frames: readonly Frame[], a: number, b: number): SpanState {
  const r = b - a - 1;
  if (record === undefined || record.between.length !== r) return 'empty';
  let inPlace = 0;
  for (let k = 0; k < r; k++) if (frames[a + 1 + k] === record.between[k]) inPlace++;
  if (inPlace === 0) return 'empty';
  if (inPlace < r) return 'edited';
  return frames[a] === record.a && frames[b] === record.b ? 'filled' : 'stale';
}
