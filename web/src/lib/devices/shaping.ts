// Shaping a table for a device: frame size, frame count, volume shape and
// per-frame level. Pure functions over lists of frames (never changed in place).
import { resampleTable } from '$lib/lumencore';
import { flattenFrames, splitFrames, type Frame } from '$lib/table/frames';
import type { DeviceProfile, DeviceShape } from './profiles';

/** The frame count a profile gets for a table of `count` frames. */
export function targetFrameCount(count: number, profile: DeviceProfile): number {
  const { zFiles, frameCounts, maxFrames, minFrames } = profile;
  if (profile.format === 'z-files' && zFiles !== undefined && frameCounts !== undefined && frameCounts.length > 0) {
    return zFiles.count * frameCounts[0];
  }
  if (frameCounts !== undefined && frameCounts.length > 0) {
    return frameCounts.includes(count) ? count : Math.max(...frameCounts);
  }
  if (maxFrames !== undefined && count > maxFrames) return maxFrames;
  if (minFrames !== undefined && count < minFrames) return minFrames;
  return count;
}

/** `count` frames spread evenly across the table (the same frame objects), or all of them when there are fewer. */
export function pickEvenly(frames: Frame[], count: number): Frame[] {
  const n = frames.length;
  if (n <= count) return frames;
  if (count <= 1) return frames.slice(0, Math.max(count, 0));
  return Array.from({ length: count }, (_, i) => frames[Math.round((i * (n - 1)) / (count - 1))]);
}

const sameFrame = 0.000001;

/** `count` frames by linear interpolation along the table; frames that fall on a source frame are that frame. */
export function interpolateFrameCount(frames: Frame[], count: number): Frame[] {
  const n = frames.length;
  if (n === count || n === 0) return frames;
  if (n === 1) return Array.from({ length: count }, () => frames[0]);
  return Array.from({ length: count }, (_, r) => {
    const p = count === 1 ? 0 : (r * (n - 1)) / (count - 1);
    const a = Math.floor(p);
    const f = p - a;
    if (f < sameFrame || a >= n - 1) return frames[Math.min(a, n - 1)];
    const lo = frames[a];
    const hi = frames[a + 1];
    const out = new Float32Array(lo.length);
    for (let j = 0; j < out.length; j++) out[j] = lo[j] + (hi[j] - lo[j]) * f;
    return out;
  });
}

interface AxisStep {
  lower: number;
  upper: number;
  fraction: number;
}

/** Where target index t of `targetSteps` falls among `sourceSteps` source indices. */
function axisStep(t: number, targetSteps: number, sourceSteps: number): AxisStep {
  const p = targetSteps <= 1 || sourceSteps <= 1 ? 0 : (t * (sourceSteps - 1)) / (targetSteps - 1);
  const lower = Math.min(Math.floor(p), sourceSteps - 1);
  return { lower, upper: Math.min(lower + 1, sourceSteps - 1), fraction: p - lower };
}

const negligibleWeight = 1e-9;

/** Trilinear resampling of a volume (frame (x, y, z) at index (z × rows + y) × cols + x). */
export function resampleVolume(frames: Frame[], from: DeviceShape, to: DeviceShape): Frame[] {
  const size = frames[0]?.length ?? 0;
  const out: Frame[] = [];
  const sum = new Float64Array(size);
  for (let z = 0; z < to.layers; z++) {
    const sz = axisStep(z, to.layers, from.layers);
    for (let y = 0; y < to.rows; y++) {
      const sy = axisStep(y, to.rows, from.rows);
      for (let x = 0; x < to.cols; x++) {
        const sx = axisStep(x, to.cols, from.cols);
        sum.fill(0);
        for (const [zi, wz] of [
          [sz.lower, 1 - sz.fraction],
          [sz.upper, sz.fraction],
        ]) {
          for (const [yi, wy] of [
            [sy.lower, 1 - sy.fraction],
            [sy.upper, sy.fraction],
          ]) {
            for (const [xi, wx] of [
              [sx.lower, 1 - sx.fraction],
              [sx.upper, sx.fraction],
            ]) {
              const w = wz * wy * wx;
              if (w < negligibleWeight) continue;
              const corner = frames[(zi * from.rows + yi) * from.cols + xi];
              for (let j = 0; j < size; j++) sum[j] += w * corner[j];
            }
          }
        }
        out.push(Float32Array.from(sum));
      }
    }
  }
  return out;
}

const silentPeak = 0.000001;

/** The frame scaled to peak 1; silent frames and frames already at peak 1 stay as they are. */
export function normalizePeak(frame: Frame): Frame {
  let peak = 0;
  for (const v of frame) peak = Math.max(peak, Math.abs(v));
  if (peak < silentPeak || Math.abs(peak - 1) < silentPeak) return frame;
  return frame.map((v) => v / peak);
}

export interface Shaped {
  frames: Frame[];
  size: number;
}

const sameShape = (a: DeviceShape, b: DeviceShape) => a.cols === b.cols && a.rows === b.rows && a.layers === b.layers;

/** The table as the profile gets it: frame size, frame count (or volume shape) and level. */
export function shapeForProfile(frames: Frame[], profile: DeviceProfile, shape?: DeviceShape): Shaped {
  const from = frames[0]?.length ?? profile.defaultFrameSize;
  const size = profile.frameSizes.includes(from) ? from : profile.defaultFrameSize;
  let out = size === from ? frames : splitFrames(resampleTable(flattenFrames(frames), from, size), size);
  const count = out.length;
  const target = profile.shape;
  const volume =
    shape !== undefined &&
    target !== undefined &&
    shape.layers > 1 &&
    target.layers > 1 &&
    shape.cols * shape.rows * shape.layers === count;
  const n = targetFrameCount(count, profile);
  if (volume && !sameShape(shape, target)) out = resampleVolume(out, shape, target);
  else if (n < count && profile.frameCounts === undefined) out = pickEvenly(out, n);
  else if (n !== count) out = interpolateFrameCount(out, n);
  if (profile.normalizeEach) out = out.map(normalizePeak);
  return { frames: out, size };
}
