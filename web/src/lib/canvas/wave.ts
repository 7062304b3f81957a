// Single-cycle waves as canvas paths.
import { mod } from './maths';

/** Anything with a path: a 2-D context or a Path2D. */
export interface PathSink {
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
}

/** The largest absolute sample, at least 1, so quiet frames are not blown up. */
export function wavePeak(frame: ArrayLike<number>): number {
  let peak = 1;
  for (let i = 0; i < frame.length; i++) {
    const v = Math.abs(frame[i]);
    if (v > peak) peak = v;
  }
  return peak;
}

/**
 * Adds the cycle as a path across the box x … x + width, zero at y, a sample s at
 * y − s × scale: a point every max(1, floor(n ÷ (2 × width))) samples (about two per
 * pixel) from 0 up to and including n, where index n repeats the last sample. With
 * `move` false the path continues from its current point.
 */
export function drawWave(ctx: PathSink, frame: ArrayLike<number>, x: number, y: number, width: number, scale: number, move = true): void {
  const n = frame.length;
  if (n === 0) return;
  const step = width > 0 ? Math.max(1, Math.floor(n / (2 * width))) : n;
  const dx = width / n;
  for (let i = 0; i < n; i += step) {
    const px = x + i * dx;
    const py = y - frame[i] * scale;
    if (i === 0 && move) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.lineTo(x + width, y - frame[n - 1] * scale);
}

/**
 * Like `drawWave` for the visible part x0 … x1 of the cycle (fractions, which may lie
 * outside 0 … 1: indices wrap around the cycle). The path starts at the sample at or
 * before x0 and ends exactly at x1 (the wave between its two samples there).
 */
export function drawWaveWindow(
  ctx: PathSink,
  frame: ArrayLike<number>,
  x0: number,
  x1: number,
  x: number,
  y: number,
  width: number,
  scale: number,
): void {
  const n = frame.length;
  if (n === 0 || !(x1 > x0)) return;
  const span = (x1 - x0) * n;
  const step = width > 0 ? Math.max(1, Math.floor(span / (2 * width))) : Math.ceil(span);
  const first = Math.floor(x0 * n);
  const end = x1 * n;
  const perSample = width / span;
  const sample = (i: number) => frame[mod(i, n)];
  let i = first;
  ctx.moveTo(x + (i - x0 * n) * perSample, y - sample(i) * scale);
  for (i += step; i < end; i += step) ctx.lineTo(x + (i - x0 * n) * perSample, y - sample(i) * scale);
  const lo = Math.floor(end);
  const t = end - lo;
  const last = t === 0 ? sample(lo) : sample(lo) + (sample(lo + 1) - sample(lo)) * t;
  ctx.lineTo(x + width, y - last * scale);
}
