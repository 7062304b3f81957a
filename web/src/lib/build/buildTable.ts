// A whole table from one seed frame: the library's `propagate` sweeps an attribute
// along each axis. An axis can instead run through the five basic waveforms; each
// step along it is then the seed of a sweep over the other axes.
import { blendFrames, propagate } from '$lib/lumencore';
import { splitFrames, type Frame } from '$lib/table/frames';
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

function sweep(seed: Frame, axes: Axes, s: BuildSettings): Frame[] {
  const { x, y, z } = axes;
  const flat = propagate(
    seed,
    x.extent,
    y.extent,
    z.extent,
    x.attr,
    x.range,
    y.attr,
    y.range,
    z.attr,
    z.range,
    s.centered,
    s.normalize,
    s.noiseSeed >>> 0,
  );
  return splitFrames(flat, seed.length);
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

function buildBasic(along: AxisName, axes: Axes, n: number, s: BuildSettings): Frame[] {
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
  for (let k = 0; k < a.extent; k++) {
    const slice = sweep(basicAt(shapes, basicPosition(k, a.extent, a.range)), inner, s);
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
  const { rows, layers } = builtShape(settings);
  const list = axisSettings(settings);
  const axes = { x: list[0], y: list[1], z: list[2] };
  const basic = list.find((a) => a.attr === attrBasic);
  if (basic !== undefined) {
    return { frames: buildBasic(basic.axis, axes, seedFrame?.length ?? frameSize, settings), rows, layers };
  }
  let seed: Frame;
  if (settings.seed === 'selected') {
    if (seedFrame === null || seedFrame === undefined || seedFrame.length === 0) throw new Error(noSeedFrame);
    seed = seedFrame;
  } else {
    seed = makeShape(settings.seed, frameSize);
  }
  return { frames: sweep(seed, axes, settings), rows, layers };
}
