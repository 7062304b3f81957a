// Paints a 3-D view's scene onto a fitted canvas context.
import { labelBox } from './labelSpacing';
import type { Scene3d, SceneLine } from './scene3d';

/** Room cleared around a label's text, in pixels. */
const platePad = 2;

/** Adds the visible parts of a line's segments (those of one level bucket, when given) to the path. */
function visiblePath(ctx: CanvasRenderingContext2D, line: SceneLine, bucket = -1): void {
  const pts = line.points;
  const from = line.visFrom;
  const to = line.visTo;
  const buckets = line.buckets;
  let open = false;
  for (let s = 0; s < from.length; s++) {
    const f = from[s];
    const t = to[s];
    if (f > t || (bucket >= 0 && buckets![s] !== bucket)) {
      open = false;
      continue;
    }
    const x0 = pts[2 * s];
    const y0 = pts[2 * s + 1];
    const dx = pts[2 * s + 2] - x0;
    const dy = pts[2 * s + 3] - y0;
    if (!open || f > 0) ctx.moveTo(x0 + dx * f, y0 + dy * f);
    ctx.lineTo(x0 + dx * t, y0 + dy * t);
    open = t >= 1;
  }
}

/**
 * Paints the heat image (when shown), the visible parts of the lines and the labels on their plates.
 * `thin` is the width of lines of width 1: one device pixel keeps the rasteriser on
 * its fast path for the many faint lines.
 */
export function paintScene3d(ctx: CanvasRenderingContext2D, scene: Scene3d, heat: CanvasImageSource | null, thin = 1): void {
  if (scene.heat !== null && heat !== null) {
    const [x0, y0, x1, y1, x2, y2] = scene.heat.corners;
    const w = (heat as { width: number }).width;
    const h = (heat as { height: number }).height;
    ctx.save();
    ctx.globalAlpha = scene.heat.weight;
    ctx.imageSmoothingEnabled = true;
    ctx.transform((x1 - x0) / w, (y1 - y0) / w, (x2 - x0) / h, (y2 - y0) / h, x0, y0);
    ctx.drawImage(heat, 0, 0);
    ctx.restore();
  }

  ctx.save();
  ctx.globalAlpha = scene.lineAlpha;
  ctx.lineJoin = 'round';
  for (const line of scene.lines) {
    const width = line.width === 1 ? thin : line.width;
    ctx.lineWidth = width;
    if (line.buckets !== undefined && line.bucketStrokes !== undefined) {
      const used = new Uint8Array(line.bucketStrokes.length);
      for (let s = 0; s < line.buckets.length; s++) used[line.buckets[s]] = 1;
      for (let b = 0; b < used.length; b++) {
        if (!used[b]) continue;
        ctx.beginPath();
        visiblePath(ctx, line, b);
        ctx.strokeStyle = line.bucketStrokes[b];
        ctx.stroke();
      }
    } else {
      ctx.beginPath();
      visiblePath(ctx, line);
      ctx.strokeStyle = line.stroke;
      ctx.stroke();
    }
  }
  ctx.restore();

  // Each label sits on a plate of the view's own background: the lines and the
  // heat image under it are cleared away, so that it reads over the surface.
  ctx.textBaseline = 'middle';
  for (const label of scene.labels) {
    ctx.font = label.font;
    const box = labelBox(label, ctx.measureText(label.text).width);
    ctx.clearRect(box.left - platePad, box.top - platePad, box.right - box.left + 2 * platePad, box.bottom - box.top + 2 * platePad);
  }
  for (const label of scene.labels) {
    ctx.font = label.font;
    ctx.textAlign = label.align;
    ctx.fillStyle = label.colour;
    ctx.fillText(label.text, label.x, label.y);
  }
}
