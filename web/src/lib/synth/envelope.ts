// Geometry of the envelope graph: logarithmic time axes, the handle positions of
// an ADSR, the values a dragged or keyed handle sets, and the graph's texts.

import type { Adsr } from './types';
import { clamp, round2 } from './amount';
import { settingRanges } from './settingsTable';

export type EnvHandle = 'a' | 'd' | 's' | 'r';
export type EnvTime = 'a' | 'd' | 'r';

/** Time ranges of the three segments, in seconds: their parameters' ranges. */
export const envRanges: Readonly<Record<EnvTime, readonly [number, number]>> = {
  a: settingRanges.Adsr.a,
  d: settingRanges.Adsr.d,
  r: settingRanges.Adsr.r,
};

export const envHeight = 76;
export const envTop = 8;
export const envFloor = 68;
export const envLeft = 8;
const levelSpan = envFloor - envTop;

/** Position 0..1 of a time on its log axis; times below the range sit at 0. */
export function timeToU(t: number, [lo, hi]: readonly [number, number]): number {
  return Math.log(Math.max(lo, t) / lo) / Math.log(hi / lo);
}

export function uToTime(u: number, [lo, hi]: readonly [number, number]): number {
  return lo * Math.pow(hi / lo, u);
}

/** Width of one time segment for a graph `width` units wide. */
export const segmentWidth = (width: number): number => Math.max(10, (width - 26) / 3.6);

export const levelY = (level: number): number => envTop + (1 - level) * levelSpan;

export const levelAtY = (y: number): number => clamp(1 - (y - envTop) / levelSpan, 0, 1);

export interface EnvLayout {
  b: number;
  /** Attack peak, decay end, sustain end and release end. */
  xa: number;
  xd: number;
  xs: number;
  xr: number;
  ys: number;
  /** The drawn shape, as an SVG path. */
  path: string;
  /** Where each handle is drawn. */
  handles: Record<EnvHandle, { x: number; y: number }>;
}

export function envLayout(adsr: Adsr, width: number): EnvLayout {
  const b = segmentWidth(width);
  const xa = envLeft + b * timeToU(adsr.a, envRanges.a);
  const xd = xa + b * timeToU(adsr.d, envRanges.d);
  const xs = xd + 0.6 * b;
  const xr = xs + b * timeToU(adsr.r, envRanges.r);
  const ys = levelY(clamp(adsr.s, 0, 1));
  const path = `M${envLeft},${envFloor} L${xa},${envTop} L${xd},${ys} L${xs},${ys} L${xr},${envFloor}`;
  return {
    b,
    xa,
    xd,
    xs,
    xr,
    ys,
    path,
    handles: {
      a: { x: xa, y: envTop },
      d: { x: xd, y: ys },
      s: { x: (xd + xs) / 2, y: ys },
      r: { x: xr, y: envFloor },
    },
  };
}

/** Start of a time handle's segment: the graph's left edge, the attack peak or the sustain end. */
export function segmentStart(handle: EnvTime, layout: EnvLayout): number {
  return handle === 'a' ? envLeft : handle === 'd' ? layout.xa : layout.xs;
}

/**
 * The envelope after a handle is dragged to (x, y): a time from x relative to its
 * segment (clamped to the segment), the sustain from y. `layout` is the graph
 * as it was when the drag began.
 */
export function dragHandle(adsr: Adsr, handle: EnvHandle, x: number, y: number, layout: EnvLayout): Adsr {
  const next = { ...adsr };
  if (handle !== 's') {
    const u = clamp((x - segmentStart(handle, layout)) / layout.b, 0, 1);
    next[handle] = uToTime(u, envRanges[handle]);
  }
  if (handle === 'd' || handle === 's') next.s = levelAtY(y);
  return next;
}

/** The envelope after a key on a handle, or null for a key the handle leaves alone. */
export function envelopeKey(adsr: Adsr, handle: EnvHandle, key: string, shift: boolean): Adsr | null {
  const step = shift ? 0.005 : 0.03;
  const horizontal = key === 'ArrowRight' ? 1 : key === 'ArrowLeft' ? -1 : 0;
  const vertical = key === 'ArrowUp' ? 1 : key === 'ArrowDown' ? -1 : 0;
  if (horizontal !== 0 && handle !== 's') {
    const range = envRanges[handle];
    const u = clamp(timeToU(adsr[handle], range) + horizontal * step, 0, 1);
    return { ...adsr, [handle]: uToTime(u, range) };
  }
  if (vertical !== 0 && (handle === 'd' || handle === 's')) {
    // The sustain is kept in hundredths, so its fine step is one hundredth: half of
    // one would round back to where it was on the way down.
    const sustainStep = shift ? 0.01 : step;
    return { ...adsr, s: clamp(round2(adsr.s + vertical * sustainStep), 0, 1) };
  }
  return null;
}

/** "5 ms" below a second, else "1.50 s" (a time that rounds to 1000 ms reads "1.00 s"). */
export function envTimeText(t: number): string {
  const ms = Math.round(t * 1000);
  return ms < 1000 ? `${ms} ms` : `${t.toFixed(2)} s`;
}

export const sustainPercent = (s: number): number => Math.round(s * 100);

export function envHandleTitle(handle: EnvHandle, adsr: Adsr): string {
  switch (handle) {
    case 'a':
      return `Attack ${envTimeText(adsr.a)} · drag sideways`;
    case 'd':
      return `Decay ${envTimeText(adsr.d)}, sustain ${sustainPercent(adsr.s)}% · drag`;
    case 's':
      return `Sustain ${sustainPercent(adsr.s)}% · drag up and down`;
    case 'r':
      return `Release ${envTimeText(adsr.r)} · drag sideways`;
  }
}

/** The value row: "A 5 ms", "D 200 ms", "S 80%", "R 250 ms". */
export function envValueTexts(adsr: Adsr): Record<EnvHandle, string> {
  return {
    a: `A ${envTimeText(adsr.a)}`,
    d: `D ${envTimeText(adsr.d)}`,
    s: `S ${sustainPercent(adsr.s)}%`,
    r: `R ${envTimeText(adsr.r)}`,
  };
}

/** Height of the live meter for an envelope level, or 0 when it is too low to show. */
export const liveMeterHeight = (live: number): number => (live > 0.001 ? clamp(live, 0, 1) * levelSpan : 0);
