// Reading the wavetable at a point of its grid: the trilinear corners of a
// position, resolved against one mip level, and the sample at a phase. All in
// single precision, in the native engine's order of operations, so that both
// engines read the same values.

import type { PlayTable } from './playTable';

const f = Math.fround;
const NO_FRAME = new Float32Array(0);

/**
 * The corners of a position with a non-zero weight, in corner order, each with
 * its frame's chain; `off` and `len` select the level within every chain.
 */
export class ReadPoint {
  count = 0;
  off = 0;
  len = 1;
  /** len - 1, and both as floats. */
  last = 0;
  lenF = 1;
  lastF = 0;
  readonly frames: Float32Array[] = new Array<Float32Array>(8).fill(NO_FRAME);
  readonly weights = new Float64Array(8);
}

/** floor of g within 0..max; NaN and negatives give 0, g at or above max gives max. */
function floorIndex(g: number, max: number): number {
  if (!(g > 0)) return 0;
  if (!(g < max)) return max;
  const i = Math.trunc(g);
  return i < max ? i : max;
}

/**
 * Sets `rp` to position (x, y, z) of `table` at `level`. Corner k of the eight
 * (x0|x1, y0|y1, z0|z1 with x varying fastest) weighs the product of its three
 * axis fractions; corners of weight 0 are left out.
 */
export function locate(rp: ReadPoint, table: PlayTable, level: number, x: number, y: number, z: number): void {
  const cols = table.cols;
  const rows = table.rows;
  const layers = table.layers;
  const gx = f(x * (cols - 1));
  const gy = f(y * (rows - 1));
  const gz = f(z * (layers - 1));
  const x0 = floorIndex(gx, cols - 1);
  const y0 = floorIndex(gy, rows - 1);
  const z0 = floorIndex(gz, layers - 1);
  const x1 = x0 + 1 < cols ? x0 + 1 : cols - 1;
  const y1 = y0 + 1 < rows ? y0 + 1 : rows - 1;
  const z1 = z0 + 1 < layers ? z0 + 1 : layers - 1;
  const fx = f(gx - x0);
  const fy = f(gy - y0);
  const fz = f(gz - z0);
  const gx0 = f(1 - fx);
  const gy0 = f(1 - fy);
  const gz0 = f(1 - fz);
  const len = table.lengths[level];
  rp.off = table.offsets[level];
  rp.len = len;
  rp.last = len - 1;
  rp.lenF = len;
  rp.lastF = len - 1;
  rp.count = 0;
  const frames = table.frames;
  const plane = rows * cols;
  const w00 = f(gx0 * gy0);
  const w10 = f(fx * gy0);
  const w01 = f(gx0 * fy);
  const w11 = f(fx * fy);
  add(rp, frames[z0 * plane + y0 * cols + x0], f(w00 * gz0));
  add(rp, frames[z0 * plane + y0 * cols + x1], f(w10 * gz0));
  add(rp, frames[z0 * plane + y1 * cols + x0], f(w01 * gz0));
  add(rp, frames[z0 * plane + y1 * cols + x1], f(w11 * gz0));
  if (fz !== 0) {
    add(rp, frames[z1 * plane + y0 * cols + x0], f(w00 * fz));
    add(rp, frames[z1 * plane + y0 * cols + x1], f(w10 * fz));
    add(rp, frames[z1 * plane + y1 * cols + x0], f(w01 * fz));
    add(rp, frames[z1 * plane + y1 * cols + x1], f(w11 * fz));
  }
}

function add(rp: ReadPoint, frame: Float32Array, weight: number): void {
  if (weight === 0) return;
  rp.frames[rp.count] = frame;
  rp.weights[rp.count] = weight;
  rp.count++;
}

/**
 * The table value at phase p (0 <= p < 1): over the corners, weight times the
 * linear interpolation between the two samples around p, wrapping around the
 * cycle.
 */
export function sampleAt(rp: ReadPoint, p: number): number {
  const t = f(p * rp.lenF);
  const last = rp.last;
  let i: number;
  if (!(t > 0)) i = 0;
  else if (!(t < rp.lastF)) i = last;
  else i = t | 0;
  const frac = f(t - i);
  const j = i === last ? 0 : i + 1;
  const o = rp.off;
  const frames = rp.frames;
  const weights = rp.weights;
  const a0 = frames[0][o + i];
  let sum = f(weights[0] * f(a0 + f(f(frames[0][o + j] - a0) * frac)));
  for (let c = 1; c < rp.count; c++) {
    const frame = frames[c];
    const a = frame[o + i];
    sum = f(sum + f(weights[c] * f(a + f(f(frame[o + j] - a) * frac))));
  }
  return sum;
}

/** True when both points read the very same frames at the same level with the same weights. */
export function sameReads(a: ReadPoint, b: ReadPoint): boolean {
  if (a.count !== b.count || a.off !== b.off || a.len !== b.len) return false;
  for (let c = 0; c < a.count; c++) {
    if (a.frames[c] !== b.frames[c] || a.weights[c] !== b.weights[c]) return false;
  }
  return true;
}
