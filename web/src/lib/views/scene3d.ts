// The 3-D view as a plain scene: one line per drawn frame (canvas points, base line,
// stroke, the parts that nearer lines leave visible), labels and the heat image's
// placement, ordered back to front. Pure: the component paints it and picks from it.
import { rgbaText, type Rgb } from '$lib/canvas';
import { heatWeight, levelBucket, levelColours } from './levels';
import { labelRank, spaceLabels, type SpacedLabel } from './labelSpacing';
import { coverCurtain, emptyHorizon, visibleParts } from './occlusion';
import { tablePeak } from './peaks';
import {
  columnSpan,
  fitProjection,
  gridRowZ,
  layerHeight,
  lineSteps,
  rowZ,
  sceneMetrics,
  shape3d,
  type PanZoom,
  type Projection,
  type Shape3d,
  type ViewAngle,
} from './projection';

export interface Palette3d {
  trace: Rgb;
  accent: Rgb;
  accent2: Rgb;
  heatPos: Rgb;
  heatNeg: Rgb;
  heatZero: Rgb;
  /** The numbers' colour (the selected one's is the accent); each sits on a plate cleared of the lines. */
  textFaint: string;
  axisX: string;
  axisY: string;
  axisZ: string;
}

export interface Playhead {
  x: number;
  y: number;
  z?: number;
}

export interface Scene3dInput {
  frames: readonly ArrayLike<number>[];
  cols: number;
  layers?: number;
  selected?: number;
  multi?: ReadonlySet<number>;
  playhead?: Playhead | null;
  angle: ViewAngle;
  /** Zoom and pan (views with the navigator), else null. */
  panZoom?: PanZoom | null;
  width: number;
  height: number;
  levelColors: boolean;
  palette: Palette3d;
  /** The largest wavePeak of all frames, when the caller has it; computed otherwise. */
  peak?: number;
}

export type LineRole = 'selected' | 'playhead' | 'multi' | 'level' | 'plain';

export interface SceneLine {
  /** The frame drawn (an index into the given frames). */
  index: number;
  role: LineRole;
  /** A row mode playhead between lines: not pickable. */
  pickable: boolean;
  depth: number;
  /** Canvas x, y of each step. */
  points: Float32Array;
  /** Base line ends under the last and the first point: x1, y1, x0, y0. */
  base: [number, number, number, number];
  stroke: string;
  width: number;
  /** The visible part of each segment, as fractions from … to of it (from > to: hidden). */
  visFrom: Float32Array;
  visTo: Float32Array;
  /** With level colours: the bucket of each segment and the 12 bucket colours. */
  buckets?: Uint8Array;
  bucketStrokes?: string[];
}

export interface SceneLabel extends SpacedLabel {
  colour: string;
}

export interface Scene3d {
  shape: Shape3d;
  projection: Projection;
  /** Back to front. */
  lines: SceneLine[];
  labels: SceneLabel[];
  /** Alpha of the lines (less as the heat image shows). */
  lineAlpha: number;
  /** Heat image weight (0: none) and the plane it is mapped on: the canvas points of its top-left, top-right and bottom-left corners. */
  heat: { weight: number; corners: [number, number, number, number, number, number] } | null;
}

const labelFont = '10px ui-monospace, monospace';
const axisFont = 'bold 11px system-ui, sans-serif';

/** Frames a row-mode view draws: every m-th (m = ceil(count ÷ 72)), the last and the selected one. */
export function rowModeFrames(count: number, selected: number): number[] {
  if (count <= 0) return [];
  const m = Math.max(1, Math.ceil(count / 72));
  const out: number[] = [];
  for (let i = 0; i < count; i += m) out.push(i);
  if (out[out.length - 1] !== count - 1) out.push(count - 1);
  if (selected >= 0 && selected < count && !out.includes(selected)) out.push(selected);
  return out;
}

interface Placement {
  index: number;
  x0: number;
  x1: number;
  y0: number;
  z: number;
  row: number;
  layer: number;
  col: number;
}

function placements(shape: Shape3d, selected: number, depth: number): Placement[] {
  if (!shape.grid) {
    return rowModeFrames(shape.count, selected).map((i) => ({
      index: i,
      x0: -1,
      x1: 1,
      y0: 0,
      z: rowZ(i, shape.count, depth),
      row: 0,
      layer: 0,
      col: i,
    }));
  }
  const out: Placement[] = [];
  for (let l = 0; l < shape.layers; l++)
    for (let r = 0; r < shape.rows; r++)
      for (let c = 0; c < shape.cols; c++) {
        const [x0, x1] = columnSpan(c, shape.cols);
        out.push({
          index: (l * shape.rows + r) * shape.cols + c,
          x0,
          x1,
          y0: layerHeight(l, shape.layers),
          z: gridRowZ(r, shape.rows, depth),
          row: r,
          layer: l,
          col: c,
        });
      }
  return out;
}

/** The frame index of a playhead's cell in grid mode, or −1. */
export function playheadCell(shape: Shape3d, playhead: Playhead | null | undefined): number {
  if (!shape.grid || playhead == null) return -1;
  const at = (v: number | undefined, n: number) => (n > 1 && Number.isFinite(v) ? Math.round(Math.min(1, Math.max(0, v!)) * (n - 1)) : 0);
  const c = at(playhead.x, shape.cols);
  const r = at(playhead.y, shape.rows);
  const l = shape.cube ? at(playhead.z, shape.layers) : 0;
  return (l * shape.rows + r) * shape.cols + c;
}

/** Samples a line takes from each frame, kept per frame (frames never change in place), so turning the view reads no samples. */
const sampledCache = new WeakMap<object, { steps: number; values: Float32Array }>();

/** The frame's samples at round(k ÷ steps × (n − 1)), k = 0 … steps. */
export function sampledLine(frame: ArrayLike<number>, steps: number): Float32Array {
  const cached = sampledCache.get(frame as object);
  if (cached !== undefined && cached.steps === steps) return cached.values;
  const n = frame.length;
  const values = new Float32Array(steps + 1);
  if (n > 0) for (let s = 0; s <= steps; s++) values[s] = frame[Math.round((s / steps) * (n - 1))];
  sampledCache.set(frame as object, { steps, values });
  return values;
}

function traceLine(
  pts: Float32Array,
  frame: ArrayLike<number>,
  p: Placement,
  steps: number,
  waveHeight: number,
  peak: number,
  proj: Projection,
): Float32Array {
  const samples = sampledLine(frame, steps);
  const k = waveHeight / peak;
  const dx = (p.x1 - p.x0) / steps;
  // At a fixed depth the projection is linear: px = a + b·x, py = c + d·x + e·y.
  const S = proj.scale;
  const b = proj.ca * S;
  const a = proj.ox + p.z * proj.sa * S;
  const d = proj.sa * proj.sp * S;
  const c = proj.oy - p.z * proj.ca * proj.sp * S;
  const e = -proj.cp * S;
  for (let s = 0; s <= steps; s++) {
    const x = p.x0 + s * dx;
    const y = p.y0 + samples[s] * k;
    pts[2 * s] = a + b * x;
    pts[2 * s + 1] = c + d * x + e * y;
  }
  return pts;
}

function segmentBuckets(frame: ArrayLike<number>, steps: number, peak: number): Uint8Array {
  const samples = sampledLine(frame, steps);
  const out = new Uint8Array(steps);
  for (let s = 1; s <= steps; s++) out[s - 1] = levelBucket((samples[s - 1] + samples[s]) / 2 / peak);
  return out;
}

/** Builds the scene of one 3-D view. An empty table gives no lines. */
export function buildScene3d(input: Scene3dInput): Scene3d {
  const { frames, angle, palette, width, height } = input;
  const shape = shape3d(frames.length, input.cols, input.layers ?? 1);
  const metrics = sceneMetrics(shape);
  const proj = fitProjection(shape, angle, width, height, input.panZoom ?? null);
  const weight = shape.cube ? 0 : heatWeight(angle.pitch);
  const scene: Scene3d = { shape, projection: proj, lines: [], labels: [], lineAlpha: 1 - 0.85 * weight, heat: null };
  if (shape.count === 0) return scene;

  const peak = input.peak ?? tablePeak(frames);
  const selected = input.selected ?? -1;
  const multi = input.multi ?? new Set<number>();
  const steps = lineSteps(shape);
  const wh = metrics.waveHeight;
  const A = metrics.depth;
  const below = angle.pitch >= 0 ? -1.05 * wh : 1.05 * wh;
  const headCell = playheadCell(shape, input.playhead);
  const selPlace = selected >= 0 && selected < shape.count ? placements1(shape, selected) : null;

  const placed = placements(shape, selected, A);
  const depths = placed.map((p) => proj.depth((p.x0 + p.x1) / 2, p.y0, p.z));
  let far = -Infinity;
  let near = Infinity;
  for (const d of depths) {
    far = Math.max(far, d);
    near = Math.min(near, d);
  }
  const nearness = (d: number) => (far - near > 1e-12 ? (far - d) / (far - near) : 1);
  const buckets = input.levelColors ? levelColours(palette.trace, palette.heatPos, palette.heatNeg) : null;

  // One buffer for every line's points and visible parts: a line takes views of it.
  const lineCount = placed.length + 1;
  const pointBuffer = new Float32Array(lineCount * (steps + 1) * 2);
  const visBuffer = new Float32Array(lineCount * steps * 2);
  let made = 0;
  const lineOf = (p: Placement, depth: number, role: LineRole, stroke: string, lineWidth: number, pickable = true): SceneLine => {
    const frame = frames[p.index];
    const k = made++;
    const points = traceLine(pointBuffer.subarray(k * (steps + 1) * 2, (k + 1) * (steps + 1) * 2), frame, p, steps, wh, peak, proj);
    const yb = p.y0 + below;
    return {
      index: p.index,
      role,
      pickable,
      depth,
      points,
      base: [proj.px(p.x1, yb, p.z), proj.py(p.x1, yb, p.z), proj.px(p.x0, yb, p.z), proj.py(p.x0, yb, p.z)],
      stroke,
      width: lineWidth,
      visFrom: visBuffer.subarray(2 * k * steps, (2 * k + 1) * steps),
      visTo: visBuffer.subarray((2 * k + 1) * steps, (2 * k + 2) * steps),
    };
  };

  placed.forEach((p, k) => {
    const depth = depths[k];
    const t = nearness(depth);
    let line: SceneLine;
    if (p.index === selected) line = lineOf(p, depth, 'selected', rgbaText(palette.accent), 2);
    else if (p.index === headCell) line = lineOf(p, depth, 'playhead', rgbaText(palette.accent2), 1.5);
    else if (multi.has(p.index)) line = lineOf(p, depth, 'multi', rgbaText(palette.accent, 0.7), 1.5);
    else if (buckets !== null) {
      const alpha = 0.35 + 0.6 * t;
      line = lineOf(p, depth, 'level', rgbaText(palette.trace, alpha), 1);
      line.buckets = segmentBuckets(frames[p.index], steps, peak);
      line.bucketStrokes = buckets.map((rgb) => rgbaText(rgb, alpha));
    } else {
      let alpha = shape.grid ? 0.22 + 0.5 * t : 0.25 + 0.55 * t;
      if (shape.grid && selPlace !== null && p.row === selPlace.row && p.layer === selPlace.layer) alpha += 0.2;
      line = lineOf(p, depth, 'plain', rgbaText(palette.trace, Math.min(1, alpha)), 1);
    }
    scene.lines.push(line);
  });

  // Row mode playhead: the nearest frame drawn where the position lies between lines.
  const head = input.playhead;
  if (!shape.grid && head != null && shape.count > 1 && Number.isFinite(head.x)) {
    const x = Math.min(1, Math.max(0, head.x));
    const at = x * (shape.count - 1);
    const index = Math.round(at);
    const p: Placement = { index, x0: -1, x1: 1, y0: 0, z: (at / (shape.count - 1) - 0.5) * A, row: 0, layer: 0, col: index };
    scene.lines.push(lineOf(p, proj.depth(0, 0, p.z), 'playhead', rgbaText(palette.accent2), 1.5, false));
  }

  scene.lines.sort((a, b) => b.depth - a.depth);
  hideLines(scene.lines, width, shape.layers);

  if (weight > 0) {
    scene.heat = {
      weight,
      corners: [...proj.point(-1, 0, A / 2), ...proj.point(1, 0, A / 2), ...proj.point(-1, 0, -A / 2)] as [
        number,
        number,
        number,
        number,
        number,
        number,
      ],
    };
  }

  scene.labels = spaceLabels(
    shape.grid ? gridLabels(shape, proj, wh, A, below, selPlace, palette) : rowLabels(shape, proj, A, below, selected, palette),
  );
  return scene;
}

/** Works out, front to back, which parts of each line the curtains of nearer lines hide. */
function hideLines(lines: SceneLine[], width: number, bands: number): void {
  const horizon = emptyHorizon(width, bands);
  for (let k = lines.length - 1; k >= 0; k--) {
    const line = lines[k];
    visibleParts(line.points, horizon, line.visFrom, line.visTo);
    coverCurtain(line.points, line.base[2], line.base[3], line.base[0], line.base[1], horizon);
  }
}

function placements1(shape: Shape3d, index: number): Placement {
  const perLayer = shape.cols * shape.rows;
  const layer = Math.floor(index / perLayer);
  const rest = index - layer * perLayer;
  return { index, x0: 0, x1: 0, y0: 0, z: 0, row: Math.floor(rest / shape.cols), col: rest % shape.cols, layer };
}

function label(
  proj: Projection,
  text: string,
  x: number,
  y: number,
  z: number,
  colour: string,
  rank: number = labelRank.other,
  font = labelFont,
  align: CanvasTextAlign = 'center',
): SceneLabel {
  return { text, x: proj.px(x, y, z), y: proj.py(x, y, z), colour, font, align, rank };
}

function rowLabels(shape: Shape3d, proj: Projection, A: number, below: number, selected: number, palette: Palette3d): SceneLabel[] {
  const n = shape.count;
  const accent = rgbaText(palette.accent);
  const shown = [...new Set([0, n - 1, selected])].filter((i) => i >= 0 && i < n);
  // The first and last frame's numbers both show: where one meets another label it moves aside.
  const out = shown.map((i) =>
    label(
      proj,
      String(i + 1),
      -1.1,
      below,
      rowZ(i, n, A),
      i === selected ? accent : palette.textFaint,
      i === selected ? labelRank.selected : labelRank.end,
    ),
  );
  out.push(label(proj, 'X', -1.1, below, rowZ(n - 1, n, A) + 0.16 * A, palette.axisX, labelRank.axis, axisFont));
  return out;
}

/** Column (and row) numbers shown: all up to 8, every 2nd above 8, every 4th above 16; the selected always. */
export function thinnedNumbers(count: number, selected: number): number[] {
  const step = count > 16 ? 4 : count > 8 ? 2 : 1;
  const out: number[] = [];
  for (let i = 0; i < count; i++) if (i % step === 0 || i === selected) out.push(i);
  return out;
}

function gridLabels(
  shape: Shape3d,
  proj: Projection,
  wh: number,
  A: number,
  below: number,
  sel: Placement | null,
  palette: Palette3d,
): SceneLabel[] {
  const accent = rgbaText(palette.accent);
  const faint = palette.textFaint;
  const floor = layerHeight(0, shape.layers);
  const y = floor + below;
  const frontZ = gridRowZ(shape.rows - 1, shape.rows, A);
  const backZ = gridRowZ(0, shape.rows, A);
  const labelZ = frontZ - 0.1 * A;
  const out: SceneLabel[] = [];
  // Column numbers under the front row; row numbers beside each row's zero line.
  for (const c of thinnedNumbers(shape.cols, sel?.col ?? -1)) {
    const [x0, x1] = columnSpan(c, shape.cols);
    out.push(
      label(
        proj,
        String(c + 1),
        (x0 + x1) / 2,
        y,
        labelZ,
        c === sel?.col ? accent : faint,
        c === sel?.col ? labelRank.selected : labelRank.other,
      ),
    );
  }
  for (const r of thinnedNumbers(shape.rows, sel?.row ?? -1)) {
    out.push(
      label(
        proj,
        String(r + 1),
        -1.16,
        floor,
        gridRowZ(r, shape.rows, A),
        r === sel?.row ? accent : faint,
        r === sel?.row ? labelRank.selected : labelRank.other,
      ),
    );
  }
  out.push(label(proj, 'X', 1.1, y, labelZ, palette.axisX, labelRank.axis, axisFont));
  out.push(label(proj, 'Y', -1.16, floor, frontZ - 0.2 * A, palette.axisY, labelRank.axis, axisFont));
  if (shape.cube) {
    // Layer numbers up the back right edge, and Z above the top layer.
    for (const l of thinnedNumbers(shape.layers, sel?.layer ?? -1)) {
      out.push(
        label(
          proj,
          String(l + 1),
          1.08,
          layerHeight(l, shape.layers),
          backZ,
          l === sel?.layer ? accent : faint,
          l === sel?.layer ? labelRank.selected : labelRank.other,
        ),
      );
    }
    out.push(
      label(proj, 'Z', 1.08, layerHeight(shape.layers - 1, shape.layers) + wh + 0.12, backZ, palette.axisZ, labelRank.axis, axisFont),
    );
  }
  return out;
}

/**
 * The frame whose drawn line has a point nearest (x, y): lines are searched front to
 * back, a point counts within 26 px, and a farther line wins only by being more than
 * 4 px closer. −1 when no line is near.
 */
export function pickFrame(lines: readonly SceneLine[], x: number, y: number): number {
  let best = -1;
  let bestDistance = Infinity;
  for (let k = lines.length - 1; k >= 0; k--) {
    const line = lines[k];
    if (!line.pickable) continue;
    const pts = line.points;
    let d2 = Infinity;
    for (let i = 0; i < pts.length; i += 2) {
      const dx = pts[i] - x;
      const dy = pts[i + 1] - y;
      const q = dx * dx + dy * dy;
      if (q < d2) d2 = q;
    }
    const d = Math.sqrt(d2);
    if (d >= 26) continue;
    if (best === -1 || d < bestDistance - 4) {
      best = line.index;
      bestDistance = d;
    }
  }
  return best;
}
