// Brightness lines of a picture turned into frames: light is high, dark is low.
import { bandlimitFrame } from '$lib/lumencore';
import { axesCoordinates, axesShape, maxLayoutFrames, tooManyFrames } from '$lib/sample/axes';
import { finishSteps } from '$lib/sample/frameScheduler';
import { layoutResult, type DialogResult } from '$lib/sample/result';
import { fadeLoopEnds, keptHarmonics, normalizeOrSilence } from '$lib/sample/treatment';
import type { Frame } from '$lib/table/frames';
import { imageLineCount, lineWidth, type ImageSettings } from './settings';

type PixelSettings = Pick<ImageSettings, 'invert' | 'gamma'>;

/** One brightness value (0..1) as a sample (−1..1), after inverting, gamma, contrast and brightness. */
export function pixelValue(v: number, settings: PixelSettings, contrast: number, brightness: number): number {
  let x = settings.invert ? 1 - v : v;
  x = x ** settings.gamma;
  x = (x - 0.5) * contrast + 0.5 + brightness;
  x = x < 0 ? 0 : x > 1 ? 1 : x;
  return x * 2 - 1;
}

/** A line through `pixelValue` (the depth map shows it). */
export function depthMapLine(line: Float32Array, settings: PixelSettings, contrast: number, brightness: number): Float32Array {
  const out = new Float32Array(line.length);
  for (let i = 0; i < line.length; i++) out[i] = pixelValue(line[i], settings, contrast, brightness);
  return out;
}

/** Loop treatment, smoothing and levelling of a finished line, in place (smoothing makes a new frame). */
export function finishFrame(frame: Frame, settings: Pick<ImageSettings, 'seamless' | 'normalize'>, smooth: number): Frame {
  if (settings.seamless === 'fade') fadeLoopEnds(frame);
  let out = frame;
  if (smooth > 0) out = bandlimitFrame(out, keptHarmonics(out.length, smooth * 9));
  return settings.normalize ? normalizeOrSilence(out) : out;
}

/** One frame from one line: read straight, or forward then back for "mirror". */
export function lineToFrame(line: Float32Array, settings: ImageSettings, contrast: number, brightness: number, smooth: number): Frame {
  const size = settings.frameSize;
  const frame = new Float32Array(size);
  const L = line.length;
  const mirror = settings.seamless === 'mirror';
  const half = size / 2;
  // `pixelValue` written out, so that the usual gamma of 1 costs no power function.
  const { invert, gamma } = settings;
  for (let s = 0; s < size; s++) {
    const at = mirror ? Math.floor(((s < half ? s : size - 1 - s) / half) * L) : s;
    let x = line[at < L ? at : L - 1];
    if (invert) x = 1 - x;
    if (gamma !== 1) x = x ** gamma;
    x = (x - 0.5) * contrast + 0.5 + brightness;
    frame[s] = (x < 0 ? 0 : x > 1 ? 1 : x) * 2 - 1;
  }
  return finishFrame(frame, settings, smooth);
}

const imageLayoutRoles = ['image', 'contrast', 'brightness', 'smooth'];

/** The frames of a rasterized picture laid out over the axes; lines are taken bottom-up unless flipped. */
export function imageToFrames(data: Float32Array, settings: ImageSettings): DialogResult {
  return finishSteps(imageFrameSteps(data, settings));
}

/** `imageToFrames` one frame per step, for work spread over animation frames. */
export function* imageFrameSteps(data: Float32Array, settings: ImageSettings): Generator<void, DialogResult, undefined> {
  const W = lineWidth(settings);
  const N = imageLineCount(settings);
  if (data.length < N * W) throw new Error('The image is still being read.');
  const { rows, layers } = axesShape(settings.dims, settings.axes);
  const cells = axesCoordinates(settings.dims, settings.axes, imageLayoutRoles);
  if (cells.length > maxLayoutFrames) throw new Error(tooManyFrames(cells.length));
  const sweep = (c: { n: number; p: number }) => (c.n > 1 ? (c.p * 2 - 1) * settings.sweepAmount : 0);
  const frames: Frame[] = [];
  for (const cell of cells) {
    const a = cell.image.i;
    const line = settings.flip ? a : N - 1 - a;
    const contrast = settings.contrast * 2 ** (2 * sweep(cell.contrast));
    const brightness = settings.brightness + 0.6 * sweep(cell.brightness);
    const smooth = Math.min(1, Math.max(0, settings.smooth + 0.5 * sweep(cell.smooth)));
    frames.push(lineToFrame(data.subarray(line * W, (line + 1) * W), settings, contrast, brightness, smooth));
    yield;
  }
  return layoutResult(frames, rows, layers);
}
