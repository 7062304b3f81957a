// Grid fills from keyframes, keyframe spreading and grid resizing. All morphing is
// done by the library; these functions decide which frames are blended with what.
import { blendFrames, interpolateFrames } from '$lib/lumencore';
import { cellOf, indexOf, splitFrames, type Frame } from './frames';

export const needTwoKeysForFill = 'Mark at least two keyframes (K, or double-click a cell).';
export const needOneFrame = 'A table needs at least one frame.';

export interface Lattice {
  keyCols: number[];
  keyRows: number[];
  keyLayers: number[];
}

export interface FramesWithKeys {
  frames: Frame[];
  keys: boolean[];
}

function keyedIndices(keys: readonly boolean[], count: number): number[] {
  const keyed: number[] = [];
  for (let i = 0; i < count; i++) if (keys[i]) keyed.push(i);
  return keyed;
}

function sortedDistinct(values: number[]): number[] {
  return [...new Set(values)].sort((a, b) => a - b);
}

/** The keyed cells' distinct columns, rows and layers when the keys are exactly their product. */
export function findLattice(keys: readonly boolean[], cols: number, rows: number = keys.length / cols): Lattice | null {
  const cells = keyedIndices(keys, keys.length).map((i) => cellOf(i, cols, rows));
  if (cells.length === 0) return null;
  const keyCols = sortedDistinct(cells.map((c) => c.x));
  const keyRows = sortedDistinct(cells.map((c) => c.y));
  const keyLayers = sortedDistinct(cells.map((c) => c.z));
  // Keyed cells are distinct members of the product, so equal counts mean equal sets.
  if (cells.length !== keyCols.length * keyRows.length * keyLayers.length) return null;
  return { keyCols, keyRows, keyLayers };
}

/** [lower, upper, t] of v against a sorted list; clamps outside the list. */
export function keyBracket(list: readonly number[], v: number): [number, number, number] {
  const first = list[0];
  const last = list[list.length - 1];
  if (v <= first) return [first, first, 0];
  if (v >= last) return [last, last, 0];
  let i = 0;
  while (list[i + 1] < v) i++;
  return [list[i], list[i + 1], (v - list[i]) / (list[i + 1] - list[i])];
}

// Reused input buffers of the two-frame blend; the library copies its inputs, so
// nothing refers to them after a call.
let pair = new Float32Array(0);
const pairWeights = new Float32Array(2);

/** a at t ≤ 0 (or when a and b are one frame), b at t ≥ 1, otherwise the library's two-frame blend. */
export function blendTwo(a: Frame, b: Frame, t: number, spectral: boolean): Frame {
  if (t <= 0 || a === b) return a;
  if (t >= 1) return b;
  if (pair.length !== a.length * 2) pair = new Float32Array(a.length * 2);
  pair.set(a, 0);
  pair.set(b, a.length);
  pairWeights[0] = 1 - t;
  pairWeights[1] = t;
  return blendFrames(pair, a.length, pairWeights, spectral);
}

interface Box {
  lo: CellRange;
  hi: CellRange;
}
type CellRange = { x: number; y: number; z: number };

function keyedBox(keyed: number[], cols: number, rows: number): Box {
  const lo = { x: Infinity, y: Infinity, z: Infinity };
  const hi = { x: -Infinity, y: -Infinity, z: -Infinity };
  for (const i of keyed) {
    const c = cellOf(i, cols, rows);
    lo.x = Math.min(lo.x, c.x);
    lo.y = Math.min(lo.y, c.y);
    lo.z = Math.min(lo.z, c.z);
    hi.x = Math.max(hi.x, c.x);
    hi.y = Math.max(hi.y, c.y);
    hi.z = Math.max(hi.z, c.z);
  }
  return { lo, hi };
}

/**
 * Rebuilds every unkeyed frame from the keyframes: multilinear interpolation when the
 * keys form a full lattice, inverse-square-distance blends otherwise. Keyed frames
 * (and, with `inBox`, cells outside the keys' bounding box) keep their frame objects.
 */
export function fillGrid(
  frames: readonly Frame[],
  keys: readonly boolean[],
  cols: number,
  spectral: boolean,
  rows: number = frames.length / cols,
  inBox = false,
): Frame[] {
  const count = frames.length;
  const keyed = keyedIndices(keys, count);
  if (keyed.length < 2) throw new Error(needTwoKeysForFill);
  const result = frames.slice();
  const box = inBox ? keyedBox(keyed, cols, rows) : null;
  const inScope = (c: CellRange) =>
    box === null || (c.x >= box.lo.x && c.x <= box.hi.x && c.y >= box.lo.y && c.y <= box.hi.y && c.z >= box.lo.z && c.z <= box.hi.z);
  const lattice = findLattice(keys.slice(0, count), cols, rows);

  if (lattice !== null) {
    const { keyCols, keyRows, keyLayers } = lattice;
    const memoX = new Map<number, Frame>();
    const memoY = new Map<number, Frame>();
    const alongX = (x: number, y: number, z: number): Frame => {
      const at = indexOf(x, y, z, cols, rows);
      let frame = memoX.get(at);
      if (frame === undefined) {
        const [x0, x1, t] = keyBracket(keyCols, x);
        frame = blendTwo(frames[indexOf(x0, y, z, cols, rows)], frames[indexOf(x1, y, z, cols, rows)], t, spectral);
        memoX.set(at, frame);
      }
      return frame;
    };
    const alongY = (x: number, y: number, z: number): Frame => {
      const at = indexOf(x, y, z, cols, rows);
      let frame = memoY.get(at);
      if (frame === undefined) {
        const [y0, y1, t] = keyBracket(keyRows, y);
        frame = blendTwo(alongX(x, y0, z), alongX(x, y1, z), t, spectral);
        memoY.set(at, frame);
      }
      return frame;
    };
    for (let i = 0; i < count; i++) {
      if (keys[i]) continue;
      const c = cellOf(i, cols, rows);
      if (!inScope(c)) continue;
      const [z0, z1, t] = keyBracket(keyLayers, c.z);
      result[i] = blendTwo(alongY(c.x, c.y, z0), alongY(c.x, c.y, z1), t, spectral);
    }
    return result;
  }

  const size = frames[keyed[0]].length;
  const flat = new Float32Array(size * keyed.length);
  keyed.forEach((k, n) => flat.set(frames[k], n * size));
  const keyedCells = keyed.map((k) => cellOf(k, cols, rows));
  const weights = new Float32Array(keyed.length);
  for (let i = 0; i < count; i++) {
    if (keys[i]) continue;
    const c = cellOf(i, cols, rows);
    if (!inScope(c)) continue;
    keyedCells.forEach((k, n) => {
      const dx = c.x - k.x;
      const dy = c.y - k.y;
      const dz = c.z - k.z;
      weights[n] = 1 / (dx * dx + dy * dy + dz * dz);
    });
    result[i] = blendFrames(flat, size, weights, spectral);
  }
  return result;
}

function spreadAxis(v: number, from: number, to: number): number {
  return from <= 1 ? 0 : Math.round((v * (to - 1)) / (from - 1));
}

/** One layer resized: keyed cells move to their scaled place (later ones win), the rest is filled. */
export function resizeGrid(
  frames: readonly Frame[],
  keys: readonly boolean[],
  cols: number,
  rows: number,
  newCols: number,
  newRows: number,
  spectral: boolean,
): FramesWithKeys {
  const count = newCols * newRows;
  const placed: Frame[] = new Array<Frame>(count).fill(frames[0]);
  const newKeys: boolean[] = new Array<boolean>(count).fill(false);
  for (let y = 0; y < rows; y++) {
    for (let x = 0; x < cols; x++) {
      const i = y * cols + x;
      if (!keys[i]) continue;
      const at = spreadAxis(y, rows, newRows) * newCols + spreadAxis(x, cols, newCols);
      placed[at] = frames[i];
      newKeys[at] = true;
    }
  }
  return { frames: fillGrid(placed, newKeys, newCols, spectral, newRows), keys: newKeys };
}

/**
 * Spreads the keyframes (or, with fewer than two, every frame) over `count` frames,
 * morphing the gaps between neighbours with the library's in-between frames.
 */
export function spreadKeyframes(frames: readonly Frame[], keys: readonly boolean[], count: number, spectral: boolean): FramesWithKeys {
  const keyed = keyedIndices(keys, frames.length);
  const marked = keyed.length >= 2;
  const sources = marked ? keyed.map((i) => frames[i]) : frames.slice();
  if (!(count >= 1)) throw new Error(needOneFrame);
  const n = sources.length;
  if (n > count) {
    const picked = count === 1 ? [sources[0]] : Array.from({ length: count }, (_, t) => sources[Math.round((t * (n - 1)) / (count - 1))]);
    return { frames: picked, keys: new Array<boolean>(count).fill(marked) };
  }
  if (n === 1) return { frames: new Array<Frame>(count).fill(sources[0]), keys: new Array<boolean>(count).fill(false) };
  const out: Frame[] = new Array<Frame>(count);
  const outKeys: boolean[] = new Array<boolean>(count).fill(false);
  const position = (s: number) => Math.round((s * (count - 1)) / (n - 1));
  for (let s = 0; s < n; s++) {
    const p = position(s);
    out[p] = sources[s];
    outKeys[p] = marked;
    if (s + 1 < n) {
      const gap = position(s + 1) - p - 1;
      if (gap > 0) {
        const fills = splitFrames(interpolateFrames(sources[s], sources[s + 1], gap, spectral), sources[s].length);
        fills.forEach((frame, g) => (out[p + 1 + g] = frame));
      }
    }
  }
  return { frames: out, keys: outKeys };
}
