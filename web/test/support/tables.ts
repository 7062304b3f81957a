// Small frames with distinct shapes for table tests.
import { init } from '$lib/lumencore';
import { DraftStore } from '$lib/table/drafts.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';

export async function loadLibrary(): Promise<void> {
  await init();
}

/** A frame of `size` samples: harmonic `h` at amplitude `a` plus an offset. */
export function wave(size: number, h: number, a = 1, offset = 0): Float32Array {
  return Float32Array.from({ length: size }, (_, i) => offset + a * Math.sin((2 * Math.PI * h * i) / size));
}

/** `count` distinct frames of `size` samples (frame i is a constant i, cheap and easy to tell). */
export function constantFrames(count: number, size = 8): Float32Array[] {
  return Array.from({ length: count }, (_, i) => new Float32Array(size).fill(i));
}

export function marks(count: number, keyed: number[]): boolean[] {
  const keys = new Array<boolean>(count).fill(false);
  for (const k of keyed) keys[k] = true;
  return keys;
}

export function keyedOf(keys: readonly boolean[]): number[] {
  return keys.flatMap((k, i) => (k ? [i] : []));
}

export function concat(...frames: Float32Array[]): Float32Array {
  const out = new Float32Array(frames.reduce((n, f) => n + f.length, 0));
  let at = 0;
  for (const f of frames) {
    out.set(f, at);
    at += f.length;
  }
  return out;
}

/** A table with its drafts stashed before each replace, as the page wires them. */
export function tableWithDrafts(keepDrafts = true): { table: TableModel; drafts: DraftStore } {
  const table = new TableModel();
  const drafts = new DraftStore(table, keepDrafts);
  table.beforeReplace = () => drafts.stash();
  return { table, drafts };
}
