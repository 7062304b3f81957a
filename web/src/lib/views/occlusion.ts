// Hidden lines of the 3-D view. Each line hangs a curtain from its wave down to its
// base line; nearer curtains hide farther lines. Lines are taken front to back: each
// is first tested against the curtains of the nearer ones (column by column of the
// canvas), then adds its own. Every line is a function of the canvas x (its x runs
// one way as it crosses the table), so a column holds a few covered intervals of y.

/** Covered intervals per canvas column, at most `slots` each (beyond that the nearest ones merge). */
export class Horizon {
  readonly columns: number;
  readonly slots: number;
  readonly top: Float32Array;
  readonly bottom: Float32Array;
  readonly count: Uint8Array;

  /** `bands`: how many separate covered bands a column is expected to hold (a cube has one per layer). */
  constructor(width: number, bands = 1) {
    this.columns = Math.max(1, Math.ceil(width) + 1);
    this.slots = Math.min(250, Math.max(4, bands + 3));
    this.top = new Float32Array(this.columns * this.slots);
    this.bottom = new Float32Array(this.columns * this.slots);
    this.count = new Uint8Array(this.columns);
  }

  /** Whether y lies inside a covered interval of column c (with half a pixel of slack). */
  covered(c: number, y: number): boolean {
    if (c < 0 || c >= this.columns) return false;
    const n = this.count[c];
    const at = c * this.slots;
    for (let k = 0; k < n; k++) if (y > this.top[at + k] + 0.5 && y < this.bottom[at + k] - 0.5) return true;
    return false;
  }

  /** Adds y0 … y1 to column c, merging the intervals it overlaps; intervals stay sorted. */
  cover(c: number, y0: number, y1: number): void {
    if (c < 0 || c >= this.columns || !(y1 >= y0)) return;
    const { top, bottom, slots } = this;
    const at = c * slots;
    let n = this.count[c];
    let i = 0;
    while (i < n && bottom[at + i] < y0) i++;
    if (i < n && top[at + i] <= y1) {
      // Overlaps interval i and maybe the ones after it: fold them together.
      let lo = top[at + i] < y0 ? top[at + i] : y0;
      let hi = bottom[at + i] > y1 ? bottom[at + i] : y1;
      let j = i;
      while (j + 1 < n && top[at + j + 1] <= hi) {
        j++;
        if (bottom[at + j] > hi) hi = bottom[at + j];
      }
      top[at + i] = lo;
      bottom[at + i] = hi;
      const gone = j - i;
      if (gone > 0) {
        for (let k = i + 1; k + gone < n; k++) {
          top[at + k] = top[at + k + gone];
          bottom[at + k] = bottom[at + k + gone];
        }
        n -= gone;
      }
      this.count[c] = n;
      return;
    }
    if (n === slots) {
      // Full: join the new interval to its nearer neighbour, covering the gap between.
      const gapBefore = i > 0 ? y0 - bottom[at + i - 1] : Infinity;
      const gapAfter = i < n ? top[at + i] - y1 : Infinity;
      if (gapBefore <= gapAfter) {
        bottom[at + i - 1] = y1;
      } else {
        top[at + i] = y0;
      }
      return;
    }
    for (let k = n; k > i; k--) {
      top[at + k] = top[at + k - 1];
      bottom[at + k] = bottom[at + k - 1];
    }
    top[at + i] = y0;
    bottom[at + i] = y1;
    this.count[c] = n + 1;
  }
}

let spare: Horizon | null = null;

/** An empty horizon for a canvas width, reusing the last one's memory when it fits. */
export function emptyHorizon(width: number, bands = 1): Horizon {
  const columns = Math.max(1, Math.ceil(width) + 1);
  const slots = Math.min(250, Math.max(4, bands + 3));
  if (spare !== null && spare.columns === columns && spare.slots === slots) {
    spare.count.fill(0);
    return spare;
  }
  spare = new Horizon(width, bands);
  return spare;
}

/**
 * For each segment of a line (points x, y pairs), the visible part as fractions
 * from[s] … to[s] of the segment (from > to when hidden), tested at both ends and at
 * every canvas column the segment crosses.
 */
export function visibleParts(points: Float32Array, horizon: Horizon, from: Float32Array, to: Float32Array): void {
  const segments = points.length / 2 - 1;
  const { top, bottom, count, slots, columns } = horizon;
  const open = (c: number, y: number) => {
    if (c < 0 || c >= columns) return true;
    const n = count[c];
    const at = c * slots;
    for (let k = 0; k < n; k++) if (y > top[at + k] + 0.5 && y < bottom[at + k] - 0.5) return false;
    return true;
  };
  let prevOpen = open(Math.round(points[0]), points[1]);
  for (let s = 0; s < segments; s++) {
    const x0 = points[2 * s];
    const y0 = points[2 * s + 1];
    const x1 = points[2 * s + 2];
    const y1 = points[2 * s + 3];
    const endOpen = open(Math.round(x1), y1);
    let first = prevOpen ? 0 : 2;
    let last = prevOpen ? 0 : -1;
    const dx = x1 - x0;
    if (dx >= 1 || dx <= -1) {
      const inv = 1 / dx;
      const dy = y1 - y0;
      const c0 = Math.ceil(Math.min(x0, x1));
      const c1 = Math.floor(Math.max(x0, x1));
      for (let c = c0; c <= c1; c++) {
        const t = (c - x0) * inv;
        if (open(c, y0 + dy * t)) {
          if (t < first) first = t;
          if (t > last) last = t;
        }
      }
    }
    if (endOpen) {
      if (first > 1) first = 1;
      last = 1;
    }
    from[s] = first;
    to[s] = last;
    prevOpen = endOpen;
  }
}

/**
 * Adds a line's curtain, from its points down (or up) to the base line from (bx0, by0)
 * under the first point to (bx1, by1) under the last. Each column takes the part of
 * each segment within half a pixel of it, so steep edges leave no gaps.
 */
export function coverCurtain(points: Float32Array, bx0: number, by0: number, bx1: number, by1: number, horizon: Horizon): void {
  const segments = points.length / 2 - 1;
  const bdx = bx1 - bx0;
  const flatBase = Math.abs(bdx) <= 1e-9;
  const baseSlope = flatBase ? 0 : (by1 - by0) / bdx;
  const baseMid = (by0 + by1) / 2;
  const last = horizon.columns - 1;
  const { top, bottom, count, slots } = horizon;
  for (let s = 0; s < segments; s++) {
    const x0 = points[2 * s];
    const y0 = points[2 * s + 1];
    const x1 = points[2 * s + 2];
    const y1 = points[2 * s + 3];
    const dx = x1 - x0;
    const lo = x0 < x1 ? x0 : x1;
    const hi = x0 < x1 ? x1 : x0;
    const c0 = Math.max(0, Math.round(lo));
    const c1 = Math.min(last, Math.round(hi));
    const steep = dx < 1e-9 && dx > -1e-9;
    const slope = steep ? 0 : (y1 - y0) / dx;
    for (let c = c0; c <= c1; c++) {
      const ya = steep ? y0 : y0 + slope * ((c - 0.5 > lo ? c - 0.5 : lo) - x0);
      const yb = steep ? y1 : y0 + slope * ((c + 0.5 < hi ? c + 0.5 : hi) - x0);
      const b = flatBase ? baseMid : by0 + baseSlope * (c - bx0);
      let t = ya < yb ? ya : yb;
      let u = ya < yb ? yb : ya;
      if (b < t) t = b;
      if (b > u) u = b;
      // The common cases inline: an empty column, or one interval that grows.
      const at = c * slots;
      const n = count[c];
      if (n === 0) {
        top[at] = t;
        bottom[at] = u;
        count[c] = 1;
      } else if (n === 1 && bottom[at] >= t && top[at] <= u) {
        if (t < top[at]) top[at] = t;
        if (u > bottom[at]) bottom[at] = u;
      } else {
        horizon.cover(c, t, u);
      }
    }
  }
}
