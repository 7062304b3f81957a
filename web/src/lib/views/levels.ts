// Level colours of the 3-D view's lines and the flat heat image shown from above.
import { clamp, mixRgb, smoothstep, type Rgb } from '$lib/canvas';

export const levelBuckets = 12;

/** The bucket (0 … 11) of a level v (÷ peak, clamped to −1 … 1). */
export function levelBucket(v: number): number {
  const c = clamp(v, -1, 1);
  return Math.min(levelBuckets - 1, Math.floor(((c + 1) / 2) * levelBuckets));
}

/** The colours of the 12 buckets: the trace colour moved toward the positive or negative heat colour. */
export function levelColours(trace: Rgb, heatPos: Rgb, heatNeg: Rgb): Rgb[] {
  return Array.from({ length: levelBuckets }, (_, b) => {
    const centre = ((b + 0.5) / levelBuckets) * 2 - 1;
    return mixRgb(trace, centre >= 0 ? heatPos : heatNeg, Math.abs(centre));
  });
}

/** How much of the heat image shows: 0 until |pitch| 1.15, fully from 1.45. */
export function heatWeight(pitch: number): number {
  return smoothstep(clamp((Math.abs(pitch) - 1.15) / 0.3, 0, 1));
}

export interface HeatColours {
  zero: Rgb;
  pos: Rgb;
  neg: Rgb;
  trace: Rgb;
}

export interface HeatImage {
  width: number;
  height: number;
  /** RGBA bytes, row by row from the top. */
  data: Uint8ClampedArray<ArrayBuffer>;
}

/** One pixel's colour for a level v (÷ peak). */
export function heatPixel(v: number, colours: HeatColours, levelColors: boolean): Rgb {
  const c = clamp(v, -1, 1);
  if (levelColors) return mixRgb(colours.zero, c >= 0 ? colours.pos : colours.neg, Math.abs(c));
  return mixRgb(colours.zero, colours.trace, (c + 1) / 2);
}

/**
 * The table seen from above at level 0. A row: one pixel row per frame, the last frame
 * on top, 256 columns. A grid: one pixel row per table row (row 1 on top) and
 * max(8, floor(256 ÷ cols)) pixels per table column.
 */
export function heatImage(
  frames: readonly ArrayLike<number>[],
  cols: number,
  rows: number,
  grid: boolean,
  peak: number,
  colours: HeatColours,
  levelColors: boolean,
): HeatImage {
  const per = grid ? Math.max(8, Math.floor(256 / cols)) : 256;
  const width = grid ? per * cols : 256;
  const height = grid ? rows : frames.length;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let py = 0; py < height; py++) {
    for (let px = 0; px < width; px++) {
      const col = grid ? Math.floor(px / per) : 0;
      const frame = grid ? frames[py * cols + col] : frames[frames.length - 1 - py];
      if (frame === undefined || frame.length === 0) continue;
      const j = grid ? px - col * per : px;
      const n = frame.length;
      const s = frame[Math.min(n - 1, Math.floor(((j + 0.5) / per) * n))];
      const rgb = heatPixel(s / peak, colours, levelColors);
      const at = (py * width + px) * 4;
      data[at] = rgb[0];
      data[at + 1] = rgb[1];
      data[at + 2] = rgb[2];
      data[at + 3] = 255;
    }
  }
  return { width, height, data };
}
