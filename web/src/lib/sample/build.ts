// Making frames from a selection of a recording: by each method, laid out over
// the axes, or as one cycle or back-to-back frames.
import { extractCycles, resampleTable, sliceFixed, spectralSnapshots } from '$lib/lumencore';
import { flattenFrames, splitFrames, type Frame } from '$lib/table/frames';
import { activeAxes, axesCoordinates, axesShape, maxLayoutFrames, roleCount, tooManyFrames, type Axis } from './axes';
import { maxSingleCycleSamples, snapshotMethods, type SnapshotMethodId } from './methods';
import { finishSteps } from '$lib/work/frameScheduler';
import { layoutResult, type DialogResult } from './result';
import { cutParts, type SoundPart } from './soundParts';
import { darkenFrame, driveFrame, fadeLoopEnds, normalizeCentered } from './treatment';
import { plural } from '$lib/text/plural';

/** Everything the snapshot methods read besides the count. */
export interface SnapshotInput {
  samples: Float32Array;
  rate: number;
  /** Pitch in Hz (the user's, the detected one or 110). */
  pitch: number;
  /** Output frame size. */
  frameSize: number;
  zeroCross: boolean;
  window: number;
  maxHarmonics: number;
  sliceMs: number;
}

/** `count` grains of `sliceMs`, spread evenly over the selection, each stretched to one looping frame. */
export function sliceFrames(input: SnapshotInput, count: number): Frame[] {
  const { samples, rate, frameSize } = input;
  const g = Math.max(16, Math.round((input.sliceMs / 1000) * rate));
  if (samples.length < g) throw new Error('The selection is shorter than one slice.');
  const frames: Frame[] = [];
  for (let r = 0; r < count; r++) {
    const start = count > 1 ? Math.round(((samples.length - g) * r) / (count - 1)) : 0;
    const frame = new Float32Array(frameSize);
    for (let e = 0; e < frameSize; e++) {
      const pos = (e / frameSize) * (g - 1);
      const i0 = Math.floor(pos);
      const i1 = Math.min(i0 + 1, g - 1);
      const t = pos - i0;
      frame[e] = samples[start + i0] * (1 - t) + samples[start + i1] * t;
    }
    fadeLoopEnds(frame);
    frames.push(frame);
  }
  return frames;
}

const nextPowerOfTwo = (n: number): number => 2 ** Math.ceil(Math.log2(Math.max(1, n)));

/**
 * Spectral snapshots at their true level. The library hands back the raw
 * magnitudes of the windowed transform (a full-scale sine on a bin reads about
 * N/4 for an N-point window), so the frames are scaled by 4/N.
 */
export function spectralFrames(input: SnapshotInput, count: number): Frame[] {
  const { samples, rate, frameSize, pitch, window, maxHarmonics } = input;
  const flat = spectralSnapshots(samples, rate, count, frameSize, pitch, window, maxHarmonics);
  const scale = 4 / nextPowerOfTwo(window);
  for (let i = 0; i < flat.length; i++) flat[i] *= scale;
  return splitFrames(flat, frameSize);
}

/** `count` frames of one snapshot method. */
export function methodFrames(method: SnapshotMethodId, input: SnapshotInput, count: number): Frame[] {
  switch (method) {
    case 'cycles':
      if (!(input.pitch > 0)) throw new Error('Enter the pitch of the audio.');
      return splitFrames(extractCycles(input.samples, input.rate / input.pitch, count, input.frameSize, input.zeroCross), input.frameSize);
    case 'spectral':
      if (!(input.pitch > 0)) throw new Error('Enter a fundamental frequency.');
      return spectralFrames(input, count);
    case 'slices':
      return sliceFrames(input, count);
  }
}

/** How the snapshot methods are laid out and treated. */
export interface LayoutInput {
  method: SnapshotMethodId;
  dims: number;
  axes: readonly Axis[];
  /** The methods ticked for the Method axis. */
  methodAxis: readonly SnapshotMethodId[];
  darkest: number;
  mostDrive: number;
  normalize: boolean;
}

/** Computes the frames of one method; callers may cache them between builds. */
export type MethodFramesSource = (method: SnapshotMethodId, count: number) => Frame[];

const layoutRoles = ['time', 'method', 'brightness', 'drive'];

/** The snapshot methods laid out over the axes: time, method, brightness and drive. */
export function buildSampleFrames(layout: LayoutInput, framesOf: MethodFramesSource): DialogResult {
  return finishSteps(sampleFrameSteps(layout, framesOf));
}

/** `buildSampleFrames` one method or one frame per step, for work spread over animation frames. */
export function* sampleFrameSteps(layout: LayoutInput, framesOf: MethodFramesSource): Generator<void, DialogResult, undefined> {
  const { dims, axes } = layout;
  const { rows, layers } = axesShape(dims, axes);
  const cells = axesCoordinates(dims, axes, layoutRoles);
  if (cells.length > maxLayoutFrames) throw new Error(tooManyFrames(cells.length));
  const methodAxisActive = activeAxes(dims, axes).some((axis) => axis.role === 'method');
  const ticked = snapshotMethods.filter((m) => layout.methodAxis.includes(m));
  if (methodAxisActive && ticked.length === 0) throw new Error('Choose at least one method for the Method axis.');
  const inUse = methodAxisActive ? ticked : [layout.method];
  const count = roleCount(dims, axes, 'time');
  const perMethod = new Map<SnapshotMethodId, Frame[]>();
  for (const method of inUse) {
    perMethod.set(method, framesOf(method, count));
    yield;
  }

  const frames: Frame[] = [];
  for (const cell of cells) {
    const method = methodAxisActive ? inUse[Math.min(cell.method.i, inUse.length - 1)] : layout.method;
    const base = perMethod.get(method)![cell.time.i];
    let frame = darkenFrame(base, cell.brightness.n > 1 ? cell.brightness.p : 0, layout.darkest);
    frame = driveFrame(frame, cell.drive.n > 1 ? cell.drive.p : 0, layout.mostDrive);
    if (frame === base) frame = base.slice();
    frames.push(layout.normalize ? normalizeCentered(frame) : frame);
    yield;
  }
  return layoutResult(frames, rows, layers);
}

/** The whole selection resampled into one frame. */
export function singleCycleFrames(samples: Float32Array, frameSize: number, normalize: boolean): DialogResult {
  if (samples.length > maxSingleCycleSamples) {
    throw new Error('The selection is too long to be one cycle — narrow it, or pick another method.');
  }
  const frame = resampleTable(samples, samples.length, frameSize);
  return layoutResult([normalize ? normalizeCentered(frame) : frame]);
}

/**
 * The cells of the recording's own frame grid (`fileFrameSize` apart from its
 * first sample) that the range [start, end) touches. With `parts`, only cells
 * at least half covered by sound are kept, unless none is; cells are never
 * shifted, so leaving out silence cannot slide the grid.
 */
export function fileGridCells(
  length: number,
  fileFrameSize: number,
  start: number,
  end: number,
  parts: readonly SoundPart[] | null,
): number[] {
  const whole = Math.floor(length / fileFrameSize);
  const first = Math.floor(start / fileFrameSize);
  const last = Math.min(whole, Math.ceil(end / fileFrameSize));
  const cells: number[] = [];
  for (let k = first; k < last; k++) cells.push(k);
  if (parts === null || parts.length === 0) return cells;
  const inRange = cutParts(parts, start, end);
  const sounding = cells.filter((k) => {
    const from = k * fileFrameSize;
    const to = from + fileFrameSize;
    const covered = inRange.reduce((n, p) => n + Math.max(0, Math.min(p.end, to) - Math.max(p.start, from)), 0);
    return covered * 2 >= fileFrameSize;
  });
  return sounding.length > 0 ? sounding : cells;
}

/** Back-to-back frames of `fileFrameSize` samples, taken on the file's grid and brought to `frameSize`. */
export function fileFrames(
  recording: Float32Array,
  fileFrameSize: number,
  frameSize: number,
  start: number,
  end: number,
  parts: readonly SoundPart[] | null,
  normalize: boolean,
): DialogResult {
  const cells = fileGridCells(recording.length, fileFrameSize, start, end, parts);
  // With no whole frame in reach, the library says why (the audio is shorter than one frame).
  if (cells.length === 0) sliceFixed(recording.subarray(start, end), fileFrameSize);
  if (cells.length > maxLayoutFrames) throw new Error(`That makes ${plural(cells.length, 'frame')} — try a larger frame size.`);
  const picked = cells.map((k) => recording.subarray(k * fileFrameSize, (k + 1) * fileFrameSize));
  let flat = sliceFixed(flattenFrames(picked), fileFrameSize);
  if (fileFrameSize !== frameSize) flat = resampleTable(flat, fileFrameSize, frameSize);
  const frames = splitFrames(flat, frameSize);
  if (normalize) frames.forEach(normalizeCentered);
  return layoutResult(frames);
}
