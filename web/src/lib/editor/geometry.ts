// Where things sit in the frame editor: the plot, the visible window of the cycle,
// and the conversions between pointer pixels and (phase, value).
import type { Frame } from '$lib/table';
import { clamp, mod } from '$lib/canvas/maths';
import { lastHandleX } from './handles';

/** Space around the plot on every side, in CSS pixels. */
export const plotMargin = 14;
/** The smallest visible span of the cycle (512× zoom). */
export const minSpan = 1 / 512;
/** Below this span the editor counts as zoomed. */
export const zoomedBelow = 0.999;

/** The visible part of the cycle, as fractions. */
export interface ZoomWindow {
  x0: number;
  x1: number;
}

export interface EditorBox extends ZoomWindow {
  width: number;
  height: number;
  /** The focused frame's peak, at least 1. */
  peak: number;
}

export const plotWidth = (g: EditorBox): number => g.width - 2 * plotMargin;
export const midY = (g: EditorBox): number => g.height / 2;
/** Pixels per unit of value. */
export const valueScale = (g: EditorBox): number => (g.height - 2 * plotMargin) / 2 / g.peak;

export const phaseToX = (g: EditorBox, t: number): number => plotMargin + ((t - g.x0) / (g.x1 - g.x0)) * plotWidth(g);
export const valueToY = (g: EditorBox, v: number): number => midY(g) - v * valueScale(g);

/** The phase under a pointer, clamped to 0 … 0.9999. */
export const pointerPhase = (g: EditorBox, px: number): number =>
  clamp(g.x0 + ((px - plotMargin) / plotWidth(g)) * (g.x1 - g.x0), 0, lastHandleX);

/** The value under a pointer, clamped to ± the peak. */
export const pointerValue = (g: EditorBox, py: number): number => clamp((midY(g) - py) / valueScale(g), -g.peak, g.peak);

/** The grid's vertical step: 0.25 of the cycle, divided by 4 while fewer than 3 steps show. */
export function gridStep(span: number): number {
  let step = 0.25;
  while (span / step < 3 && step / 4 >= 1 / 4096) step /= 4;
  return step;
}

/** A frame's value at phase x, interpolated between samples and wrapping around the cycle. */
export function sampleAt(frame: Frame, x: number): number {
  const n = frame.length;
  if (n === 0) return 0;
  const p = mod(x * n, n);
  const i = Math.floor(p);
  const f = p - i;
  return frame[i] + (frame[(i + 1) % n] - frame[i]) * f;
}

/** The window zoomed by `factor` about `phase`, which stays where it was on screen. */
export function zoomAbout(win: ZoomWindow, phase: number, factor: number): ZoomWindow {
  const span = win.x1 - win.x0;
  const next = clamp(span * factor, minSpan, 1);
  const f = (phase - win.x0) / span;
  const x0 = clamp(phase - f * next, 0, 1 - next);
  return { x0, x1: x0 + next };
}

/** The window moved by `spans` of its own width, stopping at either end of the cycle. */
export function panBy(win: ZoomWindow, spans: number): ZoomWindow {
  const span = win.x1 - win.x0;
  const x0 = clamp(win.x0 + spans * span, 0, 1 - span);
  return { x0, x1: x0 + span };
}

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  shiftKey: boolean;
  ctrlKey: boolean;
}

/**
 * The window after a wheel turn over a canvas `width` px wide, with the pointer at
 * `phase`. Shift, or a mostly horizontal turn, pans; anything else zooms.
 */
export function wheelWindow(win: ZoomWindow, wheel: WheelInput, phase: number, width: number): ZoomWindow {
  if (wheel.shiftKey || Math.abs(wheel.deltaX) > Math.abs(wheel.deltaY)) {
    const delta = wheel.shiftKey ? wheel.deltaY || wheel.deltaX : wheel.deltaX;
    return panBy(win, (delta / Math.max(1, width)) * 1.5);
  }
  const rate = wheel.ctrlKey ? 0.01 : 0.0015;
  return zoomAbout(win, phase, Math.exp(wheel.deltaY * rate));
}
