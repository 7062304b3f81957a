// The oscillator's prepared wavetable: each frame's mip chain as the page built
// it (all levels back to back, level 0 first), laid out in a grid of columns,
// rows and layers. Built from a "table" message and never changed afterwards;
// a "frame" message makes a new table that shares every other frame's chain.

import { isRecord } from './records';

const f = Math.fround;

/** Largest mip level count and chain length a message may announce. */
const MAX_LEVELS = 64;
const MAX_CHAIN = 1 << 24;

export interface PlayTable {
  /** Frame size: samples of level 0's source frame. */
  readonly n: number;
  readonly levels: number;
  readonly lengths: Int32Array;
  readonly offsets: Int32Array;
  /** Samples in each frame's chain: the sum of `lengths`. */
  readonly chainLength: number;
  readonly frames: readonly Float32Array[];
  readonly cols: number;
  readonly rows: number;
  readonly layers: number;
}

function wholeNumber(value: unknown, min: number, max: number): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max ? value : null;
}

/** Rows or layers: absent or 0 count as 1. */
function gridSize(value: unknown): number | null {
  if (value === undefined || value === 0) return 1;
  return wholeNumber(value, 1, MAX_CHAIN);
}

/** The smallest normal single float: below it a sample is denormal, and costly to compute with. */
const FLOAT_MIN_NORMAL = 1.1754943508222875e-38;

/**
 * Replaces every sample of `chain` that is not a finite number, or is
 * denormal, by 0, in place. The page's mip cache does it to every chain it
 * makes; the oscillator again to a whole table or frame it is sent.
 */
export function cleanSamples(chain: Float32Array): void {
  for (let i = 0; i < chain.length; i++) {
    const x = chain[i];
    if (!Number.isFinite(x) || (x !== 0 && Math.abs(x) < FLOAT_MIN_NORMAL)) chain[i] = 0;
  }
}

/**
 * A chain as the oscillator keeps it: a float array of exactly `length`
 * samples with every non-finite or denormal sample replaced by 0. A received
 * float array (already the oscillator's own copy) is cleaned in place; a plain
 * list of numbers is copied. Null when the value is no chain of that length.
 */
function readChain(value: unknown, length: number): Float32Array | null {
  let chain: Float32Array;
  if (value instanceof Float32Array) chain = value;
  else if (Array.isArray(value) && value.every((x) => typeof x === 'number')) chain = Float32Array.from(value as number[]);
  else return null;
  if (chain.length !== length) return null;
  cleanSamples(chain);
  return chain;
}

/** A table's frame size, levels and grid, without its frames. */
export type TableShape = Omit<PlayTable, 'frames' | 'cols'>;

/**
 * The shape a "table" message (or the start of a table arriving in parts)
 * announces, or null when it is malformed.
 */
export function readShape(message: Record<string, unknown>): TableShape | null {
  const n = wholeNumber(message.n, 1, MAX_CHAIN);
  const levels = wholeNumber(message.levels, 1, MAX_LEVELS);
  const rows = gridSize(message.rows);
  const layers = gridSize(message.layers);
  const list = message.lengths;
  if (n === null || levels === null || rows === null || layers === null) return null;
  if (!(Array.isArray(list) || list instanceof Int32Array || list instanceof Uint32Array) || list.length !== levels) return null;
  const lengths = new Int32Array(levels);
  const offsets = new Int32Array(levels);
  let chainLength = 0;
  for (let k = 0; k < levels; k++) {
    const len = wholeNumber(list[k], 1, MAX_CHAIN);
    if (len === null) return null;
    lengths[k] = len;
    offsets[k] = chainLength;
    chainLength += len;
    if (chainLength > MAX_CHAIN) return null;
  }
  return { n, levels, lengths, offsets, chainLength, rows, layers };
}

/** Whether `count` frames fill whole columns of rows × layers. */
export function fillsGrid(count: number, shape: TableShape): boolean {
  return count > 0 && count % (shape.rows * shape.layers) === 0;
}

/** The table a "table" message describes, or null when the message is malformed. */
export function readTable(message: unknown): PlayTable | null {
  if (!isRecord(message)) return null;
  const shape = readShape(message);
  const frameList = message.frames;
  if (shape === null || !Array.isArray(frameList) || !fillsGrid(frameList.length, shape)) return null;
  const frames: Float32Array[] = [];
  for (const value of frameList) {
    const chain = readChain(value, shape.chainLength);
    if (chain === null) return null;
    frames.push(chain);
  }
  return withFrames(shape, frames);
}

/** The table of `shape` with these frames (their count fills the grid). */
export function withFrames(shape: TableShape, frames: readonly Float32Array[]): PlayTable {
  return { ...shape, frames, cols: frames.length / (shape.rows * shape.layers) };
}

/**
 * A copy of `table` with one frame's chain replaced, from a "frame" message;
 * null when the index is outside the table or the chain does not fit.
 */
export function withFrame(table: PlayTable, message: unknown): PlayTable | null {
  if (!isRecord(message)) return null;
  const index = wholeNumber(message.index, 0, table.frames.length - 1);
  if (index === null) return null;
  const chain = readChain(message.mips, table.chainLength);
  if (chain === null) return null;
  const frames = table.frames.slice();
  frames[index] = chain;
  return { ...table, frames };
}

/**
 * The smallest level whose highest harmonic stays below half the sample rate
 * at frequency `freq`: ceil(log2((n / 2) / (rate / 2 / freq))) within the
 * level range, in single precision; NaN counts as level 0.
 */
export function levelFor(table: PlayTable, freq: number, sampleRate: number): number {
  const half = f(table.n * 0.5);
  const harmonics = f(f(sampleRate / 2) / freq);
  const level = Math.ceil(f(Math.log2(f(half / harmonics))));
  const last = table.levels - 1;
  if (!(level > 0)) return 0;
  if (!(level < last)) return last;
  return level;
}
