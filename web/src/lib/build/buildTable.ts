// A whole table from one seed frame: each axis sweeps an attribute, as the library's
// `propagate` does for a whole grid. An axis can instead run through the five basic
// waveforms; each step along it is then the seed of a sweep over the other axes.
//
// The table is made one library call per step (`buildTableSteps`), so that the page
// can spread a large build over animation frames. Each frame comes out bit for bit
// as the whole-grid `propagate` makes it: the same transforms, at the same amounts
// (worked out here in single precision as the library does), one per call.
import { ATTRIBUTE_NONE, blendFrames, propagate } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';
import { finishSteps } from '$lib/work/frameScheduler';
import { attrBasic, attrNone } from './attributes';
import { axisSettings, builtShape, type AxisName, type AxisSetting, type BuildSettings } from './settings';
import { basicShapes, makeShape } from './shapes';

export const noSeedFrame = 'Select a frame to use as the seed.';

export interface BuiltTable {
  frames: Frame[];
  rows: number;
  layers: number;
}

type Axes = Record<AxisName, AxisSetting>;

/** The library's sixteen attributes; any other number applies nothing. */
const attributeCount = 16;
const applies = (attr: number): boolean => Number.isInteger(attr) && attr >= 0 && attr < attributeCount;

const f32 = Math.fround;

/**
 * The amount at step j of an axis of `count` steps, in single precision as the
 * library works it out: 0 … range, or −range … +range when centered.
 */
export function axisAmount(range: number, j: number, count: number, centered: boolean): number {
  if (count === 1) return 0;
  const t = f32(j / (count - 1));
  const r = f32(range);
  return centered ? f32(r * f32(f32(2 * t) - 1)) : f32(r * t);
}

/**
 * One cell of a sweep: `frame` through one attribute at exactly `amount`, then (with
 * `normalize`) without its mean and at peak 1. The library makes it as the last cell
 * of a two-cell sweep from 0 to `amount`; the first cell, at 0, is a plain copy.
 * Without a change to make, the frame itself (or its normalised copy) is the cell.
 */
function sweepCell(frame: Frame, attr: number, amount: number, normalize: boolean, noiseSeed: number): Frame {
  const none = !applies(attr) || amount === 0;
  if (none && !normalize) return frame;
  const n = frame.length;
  const cells = none
    ? propagate(frame, 1, 1, 1, ATTRIBUTE_NONE, 0, ATTRIBUTE_NONE, 0, ATTRIBUTE_NONE, 0, false, true, noiseSeed)
    : propagate(frame, 2, 1, 1, attr, amount, ATTRIBUTE_NONE, 0, ATTRIBUTE_NONE, 0, false, normalize, noiseSeed);
  return none ? cells : cells.slice(n, 2 * n);
}

/**
 * The cells of a sweep of `seed` over the axes, in the order layer, row, column (the
 * order `propagate` lays them out), one library call per step: the z transform of
 * each layer, the y transform of each row, then each cell's x transform.
 */
function* sweepSteps(seed: Frame, axes: Axes, s: BuildSettings): Generator<void, Frame[], undefined> {
  const { x, y, z } = axes;
  const noiseSeed = s.noiseSeed >>> 0;
  const frames: Frame[] = [];
  for (let l = 0; l < z.extent; l++) {
    const layer = sweepCell(seed, z.attr, axisAmount(z.range, l, z.extent, s.centered), false, noiseSeed);
    yield;
    for (let r = 0; r < y.extent; r++) {
      const row = sweepCell(layer, y.attr, axisAmount(y.range, r, y.extent, s.centered), false, noiseSeed);
      yield;
      for (let c = 0; c < x.extent; c++) {
        const cell = sweepCell(row, x.attr, axisAmount(x.range, c, x.extent, s.centered), s.normalize, noiseSeed);
        // Every cell is a frame of its own.
        frames.push(cell === seed || cell === layer || cell === row ? cell.slice() : cell);
        yield;
      }
    }
  }
  return frames;
}

/** Where step k of n lies along the basic waveforms (0 sine … 1 pulse) for a range R. */
export function basicPosition(k: number, n: number, range: number): number {
  const p = n > 1 ? k / (n - 1) : 0;
  return range >= 0 ? p * range : 1 - p * Math.abs(range);
}

/** The basic waveforms at a position q (clamped to 0 … 1): a shape, or a spectral blend of two neighbours. */
export function basicAt(shapes: readonly Frame[], q: number): Frame {
  const s = Math.min(1, Math.max(0, q)) * 4;
  const i = Math.min(Math.floor(s), 3);
  const f = s - i;
  if (f < 1e-4) return shapes[i];
  if (f > 0.9999) return shapes[i + 1];
  const n = shapes[i].length;
  const pair = new Float32Array(n * 2);
  pair.set(shapes[i], 0);
  pair.set(shapes[i + 1], n);
  return blendFrames(pair, n, Float32Array.of(1 - f, f), true);
}

function* buildBasicSteps(along: AxisName, axes: Axes, n: number, s: BuildSettings): Generator<void, Frame[], undefined> {
  const shapes = basicShapes.map((shape) => makeShape(shape, n));
  const a = axes[along];
  // The other axes sweep as set (an axis of one step, or another basic axis, applies nothing).
  const inner = {} as Axes;
  for (const name of ['x', 'y', 'z'] as const) {
    const axis = axes[name];
    const plain = name !== along && axis.extent > 1 && axis.attr !== attrBasic;
    inner[name] = { ...axis, attr: plain ? axis.attr : attrNone, extent: name === along ? 1 : axis.extent };
  }
  const { x, y, z } = axes;
  const frames = new Array<Frame>(x.extent * y.extent * z.extent);
  const stride = { x: 1, y: x.extent, z: x.extent * y.extent };
  yield;
  for (let k = 0; k < a.extent; k++) {
    const seed = basicAt(shapes, basicPosition(k, a.extent, a.range));
    yield;
    const slice = yield* sweepSteps(seed, inner, s);
    // The slice's frames in the order layer, row, column, with this axis fixed at k.
    let at = 0;
    for (let l = 0; l < inner.z.extent; l++)
      for (let r = 0; r < inner.y.extent; r++)
        for (let c = 0; c < inner.x.extent; c++) {
          const pos = { x: c, y: r, z: l };
          pos[along] = k;
          frames[pos.x * stride.x + pos.y * stride.y + pos.z * stride.z] = slice[at++];
        }
  }
  return frames;
}

/**
 * Builds the table of the settings from the focused frame (or a shape of `frameSize`
 * samples). Throws when the seed is the focused frame and there is none, and passes
 * on the library's errors.
 */
export function buildTable(settings: BuildSettings, seedFrame: Frame | null | undefined, frameSize: number): BuiltTable {
  return finishSteps(buildTableSteps(settings, seedFrame, frameSize));
}

/** `buildTable` one library call per step, for work spread over animation frames. */
export function* buildTableSteps(
  settings: BuildSettings,
  seedFrame: Frame | null | undefined,
  frameSize: number,
): Generator<void, BuiltTable, undefined> {
  const { rows, layers } = builtShape(settings);
  const list = axisSettings(settings);
  const axes = { x: list[0], y: list[1], z: list[2] };
  const basic = list.find((a) => a.attr === attrBasic);
  if (basic !== undefined) {
    return { frames: yield* buildBasicSteps(basic.axis, axes, seedFrame?.length ?? frameSize, settings), rows, layers };
  }
  let seed: Frame;
  if (settings.seed === 'selected') {
    if (seedFrame === null || seedFrame === undefined || seedFrame.length === 0) throw new Error(noSeedFrame);
    seed = seedFrame;
  } else {
    seed = makeShape(settings.seed, frameSize);
    yield;
  }
  return { frames: yield* sweepSteps(seed, axes, settings), rows, layers };
}
