import { describe, expect, it } from 'vitest';
import { cellAt, cellRect, crosshairPoint, gridLayout, keyDiamond, positionAt, stripAt } from '$lib/views/gridLayout';
import { buildGridScene } from '$lib/views/gridScene';
import { gridPalette } from '../support/palettes';

const palette = gridPalette;

describe('grid view layout', () => {
  it('starts cells after the strips and separates them by 3 px', () => {
    const g = gridLayout(400, 300, 4, 3, true);
    expect(g.cellW).toBeCloseTo((400 - 18 - 15) / 4, 12);
    expect(g.cellH).toBeCloseTo((300 - 15 - 12) / 3, 12);
    expect(cellRect(g, 1, 2)).toEqual({ x: 18 + 3 + g.cellW + 3, y: 15 + 3 + 2 * (g.cellH + 3), w: g.cellW, h: g.cellH });
    const bare = gridLayout(400, 300, 4, 3, false);
    expect(cellRect(bare, 0, 0)).toMatchObject({ x: 3, y: 3 });
  });

  it('hits cells but not the gaps between them', () => {
    const g = gridLayout(400, 300, 4, 3, true);
    const r = cellRect(g, 2, 1);
    expect(cellAt(g, r.x + 1, r.y + 1)).toEqual({ col: 2, row: 1 });
    expect(cellAt(g, r.x + r.w + 1.5, r.y + 5)).toBeNull();
    expect(cellAt(g, 5, 100)).toBeNull();
    expect(cellAt(g, 399.5, 299.5)).toBeNull();
  });

  it('finds the strips: the corner, a column number, a row number', () => {
    const g = gridLayout(400, 300, 4, 3, true);
    expect(stripAt(g, 5, 5)).toEqual({ kind: 'all', index: 0 });
    expect(stripAt(g, cellRect(g, 3, 0).x + 10, 5)).toEqual({ kind: 'col', index: 3 });
    expect(stripAt(g, 5, cellRect(g, 0, 1).y + 10)).toEqual({ kind: 'row', index: 1 });
    expect(stripAt(g, 100, 100)).toBeNull();
    expect(stripAt(gridLayout(400, 300, 4, 3, false), 5, 5)).toBeNull();
  });

  it('maps positions from the first cell’s centre to the last’s, both ways', () => {
    const g = gridLayout(400, 300, 4, 3, true);
    const first = cellRect(g, 0, 0);
    const last = cellRect(g, 3, 2);
    const p = crosshairPoint(g, { x: 0.5, y: 1 });
    expect(p.x).toBeCloseTo((first.x + first.w / 2 + last.x + last.w / 2) / 2, 9);
    expect(p.y).toBeCloseTo(last.y + last.h / 2, 9);
    const back = positionAt(g, p.x, p.y);
    expect(back.x).toBeCloseTo(0.5, 12);
    expect(back.y).toBeCloseTo(1, 12);
    expect(positionAt(g, -50, 1000)).toEqual({ x: 0, y: 1 });
  });

  it('maps any position of a one-column, one-row grid to 0 without dividing by zero', () => {
    const g = gridLayout(200, 100, 1, 1, true);
    expect(positionAt(g, 10, 90)).toEqual({ x: 0, y: 0 });
    expect(positionAt(g, 190, 5)).toEqual({ x: 0, y: 0 });
    const r = cellRect(g, 0, 0);
    expect(crosshairPoint(g, { x: 0.8, y: 0.3 })).toEqual({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
  });

  it('sizes keyframe diamonds by the cell height within 3.5 … 6', () => {
    expect(keyDiamond({ x: 0, y: 0, w: 100, h: 14 }).size).toBe(3.5);
    expect(keyDiamond({ x: 0, y: 0, w: 100, h: 35 })).toEqual({ cx: 100 - 8, cy: 8, size: 5 });
    expect(keyDiamond({ x: 0, y: 0, w: 100, h: 70 }).size).toBe(6);
  });
});

describe('grid view scene', () => {
  const frames = Array.from({ length: 6 }, (_, i) => Float32Array.from([0, i + 1, 0, -(i + 1)]));
  const base = {
    frames,
    cols: 3,
    rows: 2,
    selected: 1,
    keys: [false, false, true, false, true, false],
    multi: new Set([1, 4]),
    position: null,
    scanning: false,
    strips: true,
    width: 300,
    height: 200,
    palette,
  };

  it('styles the selected cell, multi cells and keyframes', () => {
    const s = buildGridScene(base);
    expect(s.cells[1]).toMatchObject({ fill: '#1b1f26', stroke: '#5ef0c0', lineWidth: 1.75, outline: '#5ef0c0' });
    expect(s.cells[4]).toMatchObject({ fill: 'rgba(94, 240, 192, 0.12)', stroke: '#8b93a1', lineWidth: 1, outline: null });
    expect(s.cells[2].key?.outline).toBe('rgba(255, 180, 84, 0.45)');
    expect(s.cells[0].key).toBeNull();
    // the wave fills the cell's height less 3 px each side, at the frame's own peak
    const c = s.cells[5];
    expect(c.wave.scale).toBeCloseTo((c.rect.h / 2 - 3) / 6, 12);
    expect(c.wave.width).toBeCloseTo(c.rect.w - 4, 12);
  });

  it('highlights a line of the strips whose cells are all selected', () => {
    const s = buildGridScene({ ...base, selected: 1, multi: new Set([1, 4]) });
    const col2 = s.labels.find((l) => l.text === '2' && l.y < 15)!;
    expect(col2.colour).toBe('#5ef0c0');
    expect(col2.band).not.toBeNull();
    const row1 = s.labels.find((l) => l.text === '1' && l.x < 18)!;
    expect(row1.band).toBeNull();
  });

  it('draws the crosshair, fainter when not scanning', () => {
    expect(buildGridScene({ ...base, position: { x: 0, y: 0 } }).crosshair?.colour).toBe('rgba(255, 180, 84, 0.6)');
    expect(buildGridScene({ ...base, position: { x: 0, y: 0 }, scanning: true }).crosshair?.colour).toBe('#ffb454');
    expect(buildGridScene({ ...base, frames: [] }).cells).toEqual([]);
  });
});
