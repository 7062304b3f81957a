// Drawing the frame editor: grid, neighbouring frames, the focused frame, the
// region, the limits and the curve tool's handles, in the theme's colours.
import { cssRgba, cssVar, drawWaveWindow } from '$lib/canvas';
import type { Frame } from '$lib/table';
import { smoothCurve, type CurveMode } from './curves';
import { gridStep, midY, phaseToX, plotMargin, plotWidth, valueScale, valueToY, type EditorBox } from './geometry';
import type { Handle, Region } from './handles';
import type { HandlePoint } from './hits';
import { limitCurves, type Bounds } from './limits';

export interface EditorScene {
  box: EditorBox;
  frame: Frame | undefined;
  previous: Frame | undefined;
  next: Frame | undefined;
  bounds: Bounds;
  /** The region being dragged out (a ≤ b), drawn instead of the stored one. */
  draft: Region | null;
  /** The curve tool's mode, handles and their places on screen, when it is active. */
  curve: { mode: CurveMode; handles: readonly Handle[]; points: HandlePoint[] } | null;
}

const limitSteps = 240;
const clipInset = 7;

function strokeWave(ctx: CanvasRenderingContext2D, frame: Frame, box: EditorBox, style: string, width: number): void {
  ctx.beginPath();
  drawWaveWindow(ctx, frame, box.x0, box.x1, plotMargin, midY(box), plotWidth(box), valueScale(box));
  ctx.strokeStyle = style;
  ctx.lineWidth = width;
  ctx.stroke();
}

/** A curve of phase drawn across the visible window (or the part of it in [from, to]). */
function strokeCurve(ctx: CanvasRenderingContext2D, box: EditorBox, f: (x: number) => number, from = box.x0, to = box.x1): void {
  const a = Math.max(from, box.x0);
  const b = Math.min(to, box.x1);
  if (!(b > a)) return;
  ctx.beginPath();
  for (let s = 0; s <= limitSteps; s++) {
    const x = a + ((b - a) * s) / limitSteps;
    const px = phaseToX(box, x);
    const py = valueToY(box, f(x));
    if (s === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.stroke();
}

function drawGrid(ctx: CanvasRenderingContext2D, box: EditorBox): void {
  const { width, height, x0, x1 } = box;
  ctx.lineWidth = 1;
  ctx.strokeStyle = cssVar('--line');
  ctx.beginPath();
  for (const v of [-1, -0.5, 0.5, 1]) {
    const y = Math.round(valueToY(box, v)) + 0.5;
    ctx.moveTo(plotMargin, y);
    ctx.lineTo(width - plotMargin, y);
  }
  const step = gridStep(x1 - x0);
  for (let k = Math.ceil(x0 / step); k * step <= x1 + 1e-12; k++) {
    const x = Math.round(phaseToX(box, k * step)) + 0.5;
    ctx.moveTo(x, plotMargin);
    ctx.lineTo(x, height - plotMargin);
  }
  ctx.stroke();
  ctx.strokeStyle = cssVar('--line-strong');
  ctx.beginPath();
  const zero = Math.round(midY(box)) + 0.5;
  ctx.moveTo(plotMargin, zero);
  ctx.lineTo(width - plotMargin, zero);
  ctx.stroke();
}

function drawRegion(ctx: CanvasRenderingContext2D, box: EditorBox, region: Region): void {
  const { width, height } = box;
  const a = phaseToX(box, region.a);
  const b = phaseToX(box, region.b);
  ctx.fillStyle = cssRgba('--shade-rgb', 0.6);
  if (a > 0) ctx.fillRect(0, 0, Math.max(0, a), height);
  if (b < width) ctx.fillRect(b, 0, width - b, height);
  ctx.setLineDash([4, 4]);
  ctx.strokeStyle = cssVar('--accent-2');
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (const x of [a, b]) {
    ctx.moveTo(Math.round(x) + 0.5, 0);
    ctx.lineTo(Math.round(x) + 0.5, height);
  }
  ctx.stroke();
  ctx.setLineDash([]);
}

function drawLimits(ctx: CanvasRenderingContext2D, box: EditorBox, bounds: Bounds): void {
  const { hi, lo } = limitCurves(bounds);
  ctx.setLineDash([6, 4]);
  ctx.strokeStyle = cssRgba('--danger-rgb', 0.7);
  ctx.lineWidth = 1.25;
  strokeCurve(ctx, box, hi);
  strokeCurve(ctx, box, lo);
  ctx.setLineDash([]);
  ctx.fillStyle = cssVar('--bg');
  ctx.lineWidth = 1.25;
  for (const h of [...bounds.upper, ...bounds.lower]) {
    const x = phaseToX(box, h.x);
    const y = valueToY(box, h.v);
    ctx.fillRect(x - 5, y - 5, 10, 10);
    ctx.strokeRect(x - 5, y - 5, 10, 10);
  }
}

function drawCurveTool(ctx: CanvasRenderingContext2D, box: EditorBox, bounds: Bounds, curve: NonNullable<EditorScene['curve']>): void {
  if (curve.mode === 'envelope') {
    const env = smoothCurve(curve.handles, bounds.region, 1);
    const from = bounds.region?.a ?? 0;
    const to = bounds.region?.b ?? 1;
    ctx.setLineDash([5, 4]);
    ctx.strokeStyle = cssRgba('--accent-2-rgb', 0.55);
    ctx.lineWidth = 1.25;
    strokeCurve(ctx, box, env, from, to);
    strokeCurve(ctx, box, (x) => -env(x), from, to);
    ctx.setLineDash([]);
  }
  ctx.fillStyle = cssVar('--bg');
  ctx.strokeStyle = cssVar('--accent-2');
  ctx.lineWidth = 1.5;
  for (const p of curve.points) {
    ctx.beginPath();
    ctx.arc(p.x, p.y, 5, 0, 2 * Math.PI);
    ctx.fill();
    ctx.stroke();
  }
}

/** Paints the whole editor into a fitted context. */
export function drawFrameEditor(ctx: CanvasRenderingContext2D, scene: EditorScene): void {
  const { box, frame, bounds } = scene;
  const { width, height } = box;
  if (width <= 2 * plotMargin || height <= 2 * plotMargin) return;
  drawGrid(ctx, box);
  ctx.save();
  ctx.beginPath();
  ctx.rect(clipInset, clipInset, width - 2 * clipInset, height - 2 * clipInset);
  ctx.clip();
  if (scene.previous) strokeWave(ctx, scene.previous, box, cssRgba('--ghost-rgb', 0.18), 1);
  if (scene.next) strokeWave(ctx, scene.next, box, cssRgba('--ghost-rgb', 0.1), 1);
  if (frame) {
    const mid = midY(box);
    ctx.beginPath();
    drawWaveWindow(ctx, frame, box.x0, box.x1, plotMargin, mid, plotWidth(box), valueScale(box));
    ctx.lineTo(width - plotMargin, mid);
    ctx.lineTo(plotMargin, mid);
    ctx.closePath();
    ctx.fillStyle = cssVar('--wave-fill');
    ctx.fill();
    ctx.lineJoin = 'round';
    strokeWave(ctx, frame, box, cssVar('--accent'), 2);
  }
  const region = scene.draft ?? bounds.region;
  if (region) drawRegion(ctx, box, region);
  if (scene.draft === null) {
    if (bounds.limitOn) drawLimits(ctx, box, bounds);
    if (scene.curve) drawCurveTool(ctx, box, bounds, scene.curve);
  }
  ctx.restore();
}
