// Reading one mip level of the wavetable for a chunk of samples: the
// trilinear corners of each read point and the interpolated sample at each
// phase, in single precision and in the native engine's order of operations,
// so that both engines read the same values.
//
// Hot code: numbers reach these methods through typed arrays and fields, never
// as arguments or results of calls that may stay calls, so that nothing is
// boxed (allocated) while rendering.

import type { PlayTable } from './playTable';

const f = Math.fround;
const NO_FRAME: Float32Array = new Float32Array(1);

/** The read points and phases of one chunk: sample t is read at (x[t], y[t], z[t]) and phase[t]. */
export class ChunkPoints {
  readonly x = new Float32Array(32);
  readonly y = new Float32Array(32);
  readonly z = new Float32Array(32);
  readonly phase = new Float32Array(32);
  /** Samples in the chunk. */
  m = 0;
  /** Every sample is read at point 0. */
  still = true;
}

/** A voice's phase and its increment and gain ramps over a chunk (see VoiceRenderer.read). */
export class VoiceRamp {
  phase = 0.5;
  /** Increment at the chunk start and its change over the chunk. */
  inc = 0.5;
  dInc = 0.5;
  /** Gain at the chunk start and its change over the chunk. */
  gain = 0.5;
  dGain = 0.5;
}

/**
 * One mip level of a table. Only the axes with more than one cell are read:
 * 2, 4 or 8 corners (x varying fastest, then y, then z), each weighing the
 * product of its axis fractions. A corner of weight 0 adds exactly 0, so
 * reading it changes nothing.
 */
export class GridReader {
  private frames: readonly Float32Array[] = [NO_FRAME];
  private cols = 1;
  private rows = 1;
  private layers = 1;
  /** Axes with more than one cell (at least 1). */
  private axes = 1;
  private off = 0;
  private lenF = 1;
  private last = 0;
  // The cell whose frames are held (x0, y0, z0), its corners' frames, and the
  // weights of the point last placed.
  private cx = -1;
  private cy = -1;
  private cz = -1;
  private f0 = NO_FRAME;
  private f1 = NO_FRAME;
  private f2 = NO_FRAME;
  private f3 = NO_FRAME;
  private f4 = NO_FRAME;
  private f5 = NO_FRAME;
  private f6 = NO_FRAME;
  private f7 = NO_FRAME;
  private readonly w = new Float64Array(8);

  /** Reads `level` of `table` from now on. */
  use(table: PlayTable, level: number): void {
    this.frames = table.frames;
    this.cols = table.cols;
    this.rows = table.rows;
    this.layers = table.layers;
    this.axes = table.layers > 1 ? 3 : table.rows > 1 ? 2 : 1;
    const len = table.lengths[level];
    this.off = table.offsets[level];
    this.lenF = len;
    this.last = len - 1;
    this.cx = -1;
  }

  /** Places the read point at point 0 of `pts`: its cell and corner weights. */
  placeFirst(pts: ChunkPoints): void {
    const w = this.w;
    const cols = this.cols;
    const gx = f(pts.x[0] * (cols - 1));
    const x0 = gx > 0 ? (gx < cols - 1 ? gx | 0 : cols - 1) : 0;
    const fx = gx - x0;
    const gx0 = f(1 - fx);
    let y0 = 0;
    let z0 = 0;
    if (this.axes === 1) {
      w[0] = gx0;
      w[1] = fx;
    } else {
      const rows = this.rows;
      const gy = f(pts.y[0] * (rows - 1));
      y0 = gy > 0 ? (gy < rows - 1 ? gy | 0 : rows - 1) : 0;
      const fy = gy - y0;
      const gy0 = f(1 - fy);
      const w00 = f(gx0 * gy0);
      const w10 = f(fx * gy0);
      const w01 = f(gx0 * fy);
      const w11 = f(fx * fy);
      if (this.axes === 2) {
        w[0] = w00;
        w[1] = w10;
        w[2] = w01;
        w[3] = w11;
      } else {
        const layers = this.layers;
        const gz = f(pts.z[0] * (layers - 1));
        z0 = gz > 0 ? (gz < layers - 1 ? gz | 0 : layers - 1) : 0;
        const fz = gz - z0;
        const gz0 = f(1 - fz);
        w[0] = f(w00 * gz0);
        w[1] = f(w10 * gz0);
        w[2] = f(w01 * gz0);
        w[3] = f(w11 * gz0);
        w[4] = f(w00 * fz);
        w[5] = f(w10 * fz);
        w[6] = f(w01 * fz);
        w[7] = f(w11 * fz);
      }
    }
    if (x0 !== this.cx || y0 !== this.cy || z0 !== this.cz) this.hold(x0, y0, z0);
  }

  private hold(x0: number, y0: number, z0: number): void {
    this.cx = x0;
    this.cy = y0;
    this.cz = z0;
    const cols = this.cols;
    const rows = this.rows;
    const frames = this.frames;
    const x1 = x0 + 1 < cols ? x0 + 1 : cols - 1;
    const y1 = y0 + 1 < rows ? y0 + 1 : rows - 1;
    const z1 = z0 + 1 < this.layers ? z0 + 1 : this.layers - 1;
    const r0 = (z0 * rows + y0) * cols;
    const r1 = (z0 * rows + y1) * cols;
    const r2 = (z1 * rows + y0) * cols;
    const r3 = (z1 * rows + y1) * cols;
    this.f0 = frames[r0 + x0];
    this.f1 = frames[r0 + x1];
    this.f2 = frames[r1 + x0];
    this.f3 = frames[r1 + x1];
    this.f4 = frames[r2 + x0];
    this.f5 = frames[r2 + x1];
    this.f6 = frames[r3 + x0];
    this.f7 = frames[r3 + x1];
  }

  /** True when both readers read the very same frames at the same level with the same weights. */
  sameAs(o: GridReader): boolean {
    if (this.axes !== o.axes || this.off !== o.off || this.last !== o.last) return false;
    const w = this.w;
    const ow = o.w;
    if (this.f0 !== o.f0 || this.f1 !== o.f1 || w[0] !== ow[0] || w[1] !== ow[1]) return false;
    if (this.axes === 1) return true;
    if (this.f2 !== o.f2 || this.f3 !== o.f3 || w[2] !== ow[2] || w[3] !== ow[3]) return false;
    if (this.axes === 2) return true;
    return (
      this.f4 === o.f4 &&
      this.f5 === o.f5 &&
      this.f6 === o.f6 &&
      this.f7 === o.f7 &&
      w[4] === ow[4] &&
      w[5] === ow[5] &&
      w[6] === ow[6] &&
      w[7] === ow[7]
    );
  }

  /**
   * out[t] = the table's value at read point t and phase t of `pts`, for
   * t < pts.m: over the corners, weight times the linear interpolation
   * between the two samples around the phase (wrapping around the cycle),
   * added in corner order.
   */
  fill(out: Float32Array, pts: ChunkPoints): void {
    if (pts.still) {
      this.placeFirst(pts);
      if (this.axes === 1) this.still1(out, pts);
      else if (this.axes === 2) this.still2(out, pts);
      else this.still3(out, pts);
    } else if (this.axes === 1) {
      this.moving1(out, pts);
    } else {
      this.moving(out, pts);
    }
  }

  /**
   * The common case in one pass: a still point on a single row of frames,
   * read, scaled by the gain ramp and stored in out[0..m), the phase advanced
   * by the increment ramp; u[t] = (t+1)/m. The same numbers as fill() and the
   * separate ramps. False (nothing done) for a grid of rows or layers.
   */
  playStill(out: Float32Array, pts: ChunkPoints, u: Float32Array, ramp: VoiceRamp): boolean {
    if (this.axes !== 1) return false;
    this.placeFirst(pts);
    const { lenF, last, off, f0, f1 } = this;
    const w0 = this.w[0];
    const w1 = this.w[1];
    const { inc, dInc, gain, dGain } = ramp;
    let phase = ramp.phase;
    for (let t = 0; t < pts.m; t++) {
      const p = f(phase * lenF);
      const i0 = p > 0 ? (p < last ? p | 0 : last) : 0;
      const frac = p - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      let a = f0[i];
      const s0 = f(w0 * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      const v = f(s0 + f(w1 * f(a + f(f(f1[j] - a) * frac))));
      const ut = u[t];
      const s = f(v * (dGain === 0 ? gain : f(gain + f(dGain * ut))));
      out[t] = s - s === 0 ? s : 0;
      phase = f(phase + (dInc === 0 ? inc : f(inc + f(dInc * ut))));
      if (!(phase < 1)) phase = f(phase - Math.floor(phase));
    }
    ramp.phase = phase;
    return true;
  }

  // One loop per corner count, each with its frames and weights in locals:
  // this is the per-sample path of every voice. A position or phase less its
  // whole part (u - i0, gx - x0) is exact in single precision, so it needs no
  // rounding.

  private still1(out: Float32Array, pts: ChunkPoints): void {
    const { lenF, last, off, f0, f1 } = this;
    const w0 = this.w[0];
    const w1 = this.w[1];
    const phase = pts.phase;
    for (let t = 0; t < pts.m; t++) {
      const u = f(phase[t] * lenF);
      const i0 = u > 0 ? (u < last ? u | 0 : last) : 0;
      const frac = u - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      let a = f0[i];
      const s = f(w0 * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      out[t] = f(s + f(w1 * f(a + f(f(f1[j] - a) * frac))));
    }
  }

  private still2(out: Float32Array, pts: ChunkPoints): void {
    const { lenF, last, off, f0, f1, f2, f3, w } = this;
    const w0 = w[0];
    const w1 = w[1];
    const w2 = w[2];
    const w3 = w[3];
    const phase = pts.phase;
    for (let t = 0; t < pts.m; t++) {
      const u = f(phase[t] * lenF);
      const i0 = u > 0 ? (u < last ? u | 0 : last) : 0;
      const frac = u - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      let a = f0[i];
      let s = f(w0 * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      s = f(s + f(w1 * f(a + f(f(f1[j] - a) * frac))));
      a = f2[i];
      s = f(s + f(w2 * f(a + f(f(f2[j] - a) * frac))));
      a = f3[i];
      out[t] = f(s + f(w3 * f(a + f(f(f3[j] - a) * frac))));
    }
  }

  private still3(out: Float32Array, pts: ChunkPoints): void {
    const { lenF, last, off, f0, f1, f2, f3, f4, f5, f6, f7, w } = this;
    const phase = pts.phase;
    for (let t = 0; t < pts.m; t++) {
      const u = f(phase[t] * lenF);
      const i0 = u > 0 ? (u < last ? u | 0 : last) : 0;
      const frac = u - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      let a = f0[i];
      let s = f(w[0] * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      s = f(s + f(w[1] * f(a + f(f(f1[j] - a) * frac))));
      a = f2[i];
      s = f(s + f(w[2] * f(a + f(f(f2[j] - a) * frac))));
      a = f3[i];
      s = f(s + f(w[3] * f(a + f(f(f3[j] - a) * frac))));
      a = f4[i];
      s = f(s + f(w[4] * f(a + f(f(f4[j] - a) * frac))));
      a = f5[i];
      s = f(s + f(w[5] * f(a + f(f(f5[j] - a) * frac))));
      a = f6[i];
      s = f(s + f(w[6] * f(a + f(f(f6[j] - a) * frac))));
      a = f7[i];
      out[t] = f(s + f(w[7] * f(a + f(f(f7[j] - a) * frac))));
    }
  }

  /** A moving point on a single row of frames. */
  private moving1(out: Float32Array, pts: ChunkPoints): void {
    const { lenF, last, off, frames } = this;
    const cm = this.cols - 1;
    const xs = pts.x;
    const phase = pts.phase;
    let cell = -1;
    let f0 = NO_FRAME;
    let f1 = NO_FRAME;
    for (let t = 0; t < pts.m; t++) {
      const gx = f(xs[t] * cm);
      const x0 = gx > 0 ? (gx < cm ? gx | 0 : cm) : 0;
      const fx = gx - x0;
      if (x0 !== cell) {
        cell = x0;
        f0 = frames[x0];
        f1 = frames[x0 < cm ? x0 + 1 : cm];
      }
      const u = f(phase[t] * lenF);
      const i0 = u > 0 ? (u < last ? u | 0 : last) : 0;
      const frac = u - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      let a = f0[i];
      const s = f(f(1 - fx) * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      out[t] = f(s + f(fx * f(a + f(f(f1[j] - a) * frac))));
    }
  }

  /** A moving point on a grid of rows (and layers). */
  private moving(out: Float32Array, pts: ChunkPoints): void {
    const { lenF, last, off } = this;
    const cm = this.cols - 1;
    const rm = this.rows - 1;
    const lm = this.layers - 1;
    const three = this.axes === 3;
    const xs = pts.x;
    const ys = pts.y;
    const zs = pts.z;
    const phase = pts.phase;
    this.cx = -1;
    let { f0, f1, f2, f3, f4, f5, f6, f7 } = this;
    for (let t = 0; t < pts.m; t++) {
      const gx = f(xs[t] * cm);
      const x0 = gx > 0 ? (gx < cm ? gx | 0 : cm) : 0;
      const fx = gx - x0;
      const gx0 = f(1 - fx);
      const gy = f(ys[t] * rm);
      const y0 = gy > 0 ? (gy < rm ? gy | 0 : rm) : 0;
      const fy = gy - y0;
      const gy0 = f(1 - fy);
      let z0 = 0;
      let fz = 0;
      if (three) {
        const gz = f(zs[t] * lm);
        z0 = gz > 0 ? (gz < lm ? gz | 0 : lm) : 0;
        fz = gz - z0;
      }
      if (x0 !== this.cx || y0 !== this.cy || z0 !== this.cz) {
        this.hold(x0, y0, z0);
        ({ f0, f1, f2, f3, f4, f5, f6, f7 } = this);
      }
      const w00 = f(gx0 * gy0);
      const w10 = f(fx * gy0);
      const w01 = f(gx0 * fy);
      const w11 = f(fx * fy);
      const u = f(phase[t] * lenF);
      const i0 = u > 0 ? (u < last ? u | 0 : last) : 0;
      const frac = u - i0;
      const i = i0 + off;
      const j = (i0 === last ? 0 : i0 + 1) + off;
      if (!three) {
        let a = f0[i];
        let s = f(w00 * f(a + f(f(f0[j] - a) * frac)));
        a = f1[i];
        s = f(s + f(w10 * f(a + f(f(f1[j] - a) * frac))));
        a = f2[i];
        s = f(s + f(w01 * f(a + f(f(f2[j] - a) * frac))));
        a = f3[i];
        out[t] = f(s + f(w11 * f(a + f(f(f3[j] - a) * frac))));
        continue;
      }
      const gz0 = f(1 - fz);
      let a = f0[i];
      let s = f(f(w00 * gz0) * f(a + f(f(f0[j] - a) * frac)));
      a = f1[i];
      s = f(s + f(f(w10 * gz0) * f(a + f(f(f1[j] - a) * frac))));
      a = f2[i];
      s = f(s + f(f(w01 * gz0) * f(a + f(f(f2[j] - a) * frac))));
      a = f3[i];
      s = f(s + f(f(w11 * gz0) * f(a + f(f(f3[j] - a) * frac))));
      a = f4[i];
      s = f(s + f(f(w00 * fz) * f(a + f(f(f4[j] - a) * frac))));
      a = f5[i];
      s = f(s + f(f(w10 * fz) * f(a + f(f(f5[j] - a) * frac))));
      a = f6[i];
      s = f(s + f(f(w01 * fz) * f(a + f(f(f6[j] - a) * frac))));
      a = f7[i];
      out[t] = f(s + f(f(w11 * fz) * f(a + f(f(f7[j] - a) * frac))));
    }
  }
}
