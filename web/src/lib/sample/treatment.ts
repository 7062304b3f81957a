// Treatments of single frames: levelling, seamless loop ends, darkening and drive.
import { bandlimitFrame } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';

function meanOf(frame: Frame): number {
  let sum = 0;
  for (let i = 0; i < frame.length; i++) sum += frame[i];
  return frame.length > 0 ? sum / frame.length : 0;
}

function deviationOf(frame: Frame, mean: number): number {
  let d = 0;
  for (let i = 0; i < frame.length; i++) d = Math.max(d, Math.abs(frame[i] - mean));
  return d;
}

/** Centres a frame on zero and scales its peak to 1, in place; nearly flat frames stay as they are. */
export function normalizeCentered(frame: Frame): Frame {
  const m = meanOf(frame);
  const d = deviationOf(frame, m);
  if (d > 0.0001) for (let i = 0; i < frame.length; i++) frame[i] = (frame[i] - m) / d;
  return frame;
}

/** Centres a frame on zero and scales its peak to 1, in place; a flat frame (peak at most 0.001) becomes silence. */
export function normalizeOrSilence(frame: Frame): Frame {
  const m = meanOf(frame);
  const d = deviationOf(frame, m);
  if (d > 0.001) for (let i = 0; i < frame.length; i++) frame[i] = (frame[i] - m) / d;
  else frame.fill(0);
  return frame;
}

/** Bends both ends of a frame toward their average over about 4 % of its length, in place, so it loops without a click. */
export function fadeLoopEnds(frame: Frame): void {
  const length = frame.length;
  if (length === 0) return;
  const n = Math.max(4, Math.round(length * 0.04));
  const first = frame[0];
  const last = frame[length - 1];
  const target = (first + last) / 2;
  for (let k = 0; k < n; k++) {
    const o = 1 - k / n;
    const w = o * o;
    if (k < length) frame[k] += (target - first) * w;
    if (length - 1 - k >= 0) frame[length - 1 - k] += (target - last) * w;
  }
}

/** The harmonics kept when a frame of `length` is softened by `amount` octaves of nine (at least 2). */
export function keptHarmonics(length: number, octaves: number): number {
  return Math.max(2, Math.round((length / 2) * 2 ** -octaves));
}

/** Low-passes a frame: at amount 1 it keeps 2^(−9 × darkest) of its harmonics. A new frame, or the same one at amount 0. */
export function darkenFrame(frame: Frame, amount: number, darkest: number): Frame {
  if (amount <= 0) return frame;
  return bandlimitFrame(frame, keptHarmonics(frame.length, darkest * 9 * amount));
}

/** Saturates a frame with tanh: at amount 1 the gain is 1 + 12 × most. A new frame, or the same one at amount 0. */
export function driveFrame(frame: Frame, amount: number, most: number): Frame {
  if (amount <= 0) return frame;
  const k = 1 + amount * most * 12;
  const norm = Math.tanh(k);
  const out = new Float32Array(frame.length);
  for (let i = 0; i < frame.length; i++) out[i] = Math.tanh(frame[i] * k) / norm;
  return out;
}
