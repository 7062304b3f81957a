// Paints the grid view's scene onto a fitted canvas context: the cells, then what lies
// over and beside them (the line strips' labels and the audition crosshair).
import { drawWave } from '$lib/canvas';
import type { GridCell, GridScene } from './gridScene';

export function paintGridScene(ctx: CanvasRenderingContext2D, scene: GridScene, frames: readonly ArrayLike<number>[]): void {
  paintGridCells(ctx, scene.cells, scene.keyColour, frames);
  paintGridOverlay(ctx, scene);
}

/** Paints cells (each on its own area: cells never overlap). */
export function paintGridCells(
  ctx: CanvasRenderingContext2D,
  cells: readonly GridCell[],
  keyColour: string,
  frames: readonly ArrayLike<number>[],
): void {
  ctx.lineJoin = 'round';
  for (const cell of cells) {
    const { x, y, w, h } = cell.rect;
    if (w <= 0 || h <= 0) continue;
    ctx.fillStyle = cell.fill;
    ctx.fillRect(x, y, w, h);
    ctx.beginPath();
    drawWave(ctx, frames[cell.index], cell.wave.x, cell.wave.y, cell.wave.width, cell.wave.scale);
    ctx.strokeStyle = cell.stroke;
    ctx.lineWidth = cell.lineWidth;
    ctx.stroke();
    if (cell.outline !== null) {
      ctx.strokeStyle = cell.outline;
      ctx.lineWidth = 1;
      ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
    }
    if (cell.key !== null) {
      if (cell.key.outline !== null) {
        ctx.strokeStyle = cell.key.outline;
        ctx.lineWidth = 1;
        ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
      }
      const { cx, cy, size } = cell.key;
      ctx.beginPath();
      ctx.moveTo(cx, cy - size);
      ctx.lineTo(cx + size, cy);
      ctx.lineTo(cx, cy + size);
      ctx.lineTo(cx - size, cy);
      ctx.closePath();
      ctx.fillStyle = keyColour;
      ctx.fill();
    }
  }
}

/** Paints the strips' labels and the crosshair. */
export function paintGridOverlay(ctx: CanvasRenderingContext2D, scene: GridScene): void {
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (const label of scene.labels) {
    if (label.band !== null) {
      ctx.fillStyle = scene.bandColour;
      ctx.fillRect(label.band.x, label.band.y, label.band.w, label.band.h);
    }
    ctx.font = label.font;
    ctx.fillStyle = label.colour;
    ctx.fillText(label.text, label.x, label.y);
  }

  const cross = scene.crosshair;
  if (cross !== null) {
    const { left, top, width, height } = scene.layout;
    ctx.save();
    ctx.strokeStyle = cross.colour;
    ctx.lineWidth = 1;
    ctx.setLineDash([3, 4]);
    ctx.beginPath();
    ctx.moveTo(left, cross.y);
    ctx.lineTo(width, cross.y);
    ctx.moveTo(cross.x, top);
    ctx.lineTo(cross.x, height);
    ctx.stroke();
    ctx.restore();
    ctx.beginPath();
    ctx.arc(cross.x, cross.y, 3, 0, 2 * Math.PI);
    ctx.fillStyle = cross.colour;
    ctx.fill();
    ctx.lineWidth = 2;
    ctx.strokeStyle = cross.ring;
    ctx.beginPath();
    ctx.arc(cross.x, cross.y, 4, 0, 2 * Math.PI);
    ctx.stroke();
  }
}
