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

/** What the heat image is made from. */
export interface HeatInput {
  frames: readonly ArrayLike<number>[];
  cols: number;
  rows: number;
  grid: boolean;
  peak: number;
  colours: HeatColours;
  levelColors: boolean;
}

interface HeatLayout {
  width: number;
  height: number;
  /** Pixels per table column (grid) or per row (row). */
  per: number;
}

function heatLayout({ frames, cols, rows, grid }: HeatInput): HeatLayout {
  const per = grid ? Math.max(8, Math.floor(256 / cols)) : 256;
  return { width: grid ? per * cols : 256, height: grid ? rows : frames.length, per };
}

/**
 * Writes the pixels of frame `index` into `data`: its pixel row in a row (the last
 * frame on top), its block of its table row in a grid. An empty frame, or one past the
 * grid, leaves its pixels clear.
 */
function paintHeatFrame(data: Uint8ClampedArray, layout: HeatLayout, input: HeatInput, index: number): void {
  const { frames, cols, grid, peak, colours, levelColors } = input;
  const { width, height, per } = layout;
  const py = grid ? Math.floor(index / cols) : frames.length - 1 - index;
  if (py < 0 || py >= height) return;
  const x0 = grid ? (index % cols) * per : 0;
  const start = (py * width + x0) * 4;
  data.fill(0, start, start + per * 4);
  const frame = frames[index];
  if (frame === undefined || frame.length === 0) return;
  const n = frame.length;
  for (let j = 0; j < per; j++) {
    const s = frame[Math.min(n - 1, Math.floor(((j + 0.5) / per) * n))];
    const rgb = heatPixel(s / peak, colours, levelColors);
    const at = start + j * 4;
    data[at] = rgb[0];
    data[at + 1] = rgb[1];
    data[at + 2] = rgb[2];
    data[at + 3] = 255;
  }
}

/**
 * The table seen from above at level 0. A row: one pixel row per frame, the last frame
 * on top, 256 columns. A grid: one pixel row per table row (row 1 on top) and
 * max(8, floor(256 ÷ cols)) pixels per table column.
 */
export function heatImage(input: HeatInput): HeatImage {
  const layout = heatLayout(input);
  const data = new Uint8ClampedArray(layout.width * layout.height * 4);
  for (let i = 0; i < input.frames.length; i++) paintHeatFrame(data, layout, input, i);
  return { width: layout.width, height: layout.height, data };
}

/**
 * The heat image kept across edits. When only frames changed, only their pixels are
 * recomputed (frames never change in place: a changed frame is a new array); a new
 * shape, peak or colouring makes a new image.
 */
export class HeatImageKeeper {
  #frames: readonly ArrayLike<number>[] = [];
  #key = '';
  #image: HeatImage | null = null;

  /** The image of these frames, and whether it differs from the one answered last. */
  update(input: HeatInput): { image: HeatImage; changed: boolean } {
    const { frames, cols, rows, grid, peak, colours, levelColors } = input;
    const key = JSON.stringify([frames.length, cols, rows, grid, peak, colours, levelColors]);
    let image = this.#image;
    let changed = false;
    if (image === null || key !== this.#key) {
      image = heatImage(input);
      changed = true;
    } else if (frames !== this.#frames) {
      const layout = heatLayout(input);
      for (let i = 0; i < frames.length; i++) {
        if (frames[i] === this.#frames[i]) continue;
        paintHeatFrame(image.data, layout, input, i);
        changed = true;
      }
    }
    this.#image = image;
    this.#key = key;
    this.#frames = frames;
    return { image, changed };
  }
}
