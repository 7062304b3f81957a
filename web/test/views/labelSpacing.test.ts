import { describe, expect, it } from 'vitest';
import { labelBox, labelRank, spaceLabels, type SpacedLabel } from '$lib/views/labelSpacing';
import { buildScene3d } from '$lib/views/scene3d';
import { defaultAngle, gridAngle, viewPreset } from '$lib/views/angles';
import { palette3d } from '../support/palettes';

const mono = '10px ui-monospace, monospace';
const bold = 'bold 11px system-ui, sans-serif';
const at = (text: string, x: number, y: number, rank = 0, font = mono): SpacedLabel => ({ text, x, y, font, align: 'center', rank });

const apart = (labels: readonly SpacedLabel[]) =>
  labels.every((a, i) =>
    labels.every((b, j) => {
      if (j <= i) return true;
      const p = labelBox(a);
      const q = labelBox(b);
      return p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
    }),
  );

describe('keeping labels apart', () => {
  it('leaves labels that do not meet as they are', () => {
    const labels = [at('1', 10, 50), at('64', 200, 50), at('X', 230, 50, 1, bold)];
    expect(spaceLabels(labels)).toEqual(labels);
  });

  it('keeps the selected frame’s number and leaves out the one under it', () => {
    const out = spaceLabels([at('1', 100, 50), at('64', 300, 50), at('2', 104, 52, 2)]);
    expect(out.map((l) => l.text)).toEqual(['64', '2']);
  });

  it('moves an axis letter off the number it would cover, away from it', () => {
    const out = spaceLabels([at('1', 10, 50), at('64', 200, 50), at('X', 205, 47, 1, bold)]);
    expect(out.map((l) => l.text)).toEqual(['1', '64', 'X']);
    const x = out[2];
    expect(x.x).toBeGreaterThan(205);
    expect(apart(out)).toBe(true);
  });

  it('moves an end off the selected number it meets, instead of leaving it out', () => {
    const out = spaceLabels([at('1', 10, 50, labelRank.end), at('64', 200, 50, labelRank.end), at('63', 203, 52, labelRank.selected)]);
    expect(out.map((l) => l.text)).toEqual(['1', '64', '63']);
    // away from the selected number: to its left
    expect(out[1].x).toBeLessThan(200);
    expect(apart(out)).toBe(true);
  });

  it('shows both ends where they meet each other', () => {
    const out = spaceLabels([at('1', 100, 50, labelRank.end), at('64', 100, 50, labelRank.end)]);
    expect(out.map((l) => l.text)).toEqual(['1', '64']);
    expect(apart(out)).toBe(true);
  });

  it('thins numbers that crowd each other, first come first kept', () => {
    const out = spaceLabels(['9', '11', '13', '15'].map((t, i) => at(t, 100 + 10 * i, 50)));
    expect(out.map((l) => l.text)).toEqual(['9', '13']);
  });
});

describe('the 3-D view’s labels', () => {
  const frames = (count: number) =>
    Array.from({ length: count }, (_, f) => Float32Array.from({ length: 64 }, (_, i) => Math.sin((2 * Math.PI * (1 + (f % 3)) * i) / 64)));

  // The table view's canvas at 1180 × 760, 1280 × 720, 1920 × 1080 and 600 × 900,
  // stand-alone and in the plug-in, and a row seen from several sides, with frames
  // selected at the start, inside, and next to the end.
  const canvases = [
    [610, 175],
    [710, 155],
    [1350, 335],
    [570, 120],
    [830, 201],
    [930, 181],
    [1570, 361],
  ];
  const angles = [
    ['default', defaultAngle],
    ['grid', gridAngle],
    ['front', viewPreset('front')],
    ['side', viewPreset('right')],
    ['top', viewPreset('top')],
  ] as const;
  const cases = canvases.flatMap(([width, height]) =>
    angles.flatMap(([name, angle]) => [0, 20, 62, 63].map((selected) => ({ width, height, name, angle, selected }))),
  );

  it('show both ends of a row wherever its start shows, apart from the others', () => {
    const faults: string[] = [];
    for (const { width, height, name, angle, selected } of cases) {
      const scene = buildScene3d({ frames: frames(64), cols: 64, selected, angle, width, height, levelColors: false, palette: palette3d });
      const texts = scene.labels.map((l) => l.text);
      const where = `${width} × ${height}, ${name}, frame ${selected + 1} selected: ${texts.join(' ')}`;
      if (!texts.includes('1') || !texts.includes('64') || !texts.includes(String(selected + 1))) faults.push(where);
      if (!apart(scene.labels)) faults.push(`${where} (overlapping)`);
    }
    expect(faults).toEqual([]);
  });

  it.each([
    ['a row, frame 2 selected, default angle', 64, 64, 1, 1, defaultAngle, 700, 160],
    ['a row seen at the grid angle', 64, 64, 1, 40, gridAngle, 700, 160],
    ['a row at the grid angle in a short view', 64, 64, 1, 0, gridAngle, 700, 150],
    ['a row from the front', 64, 64, 1, 63, viewPreset('front'), 900, 200],
    ['a 16 × 4 layer in a short view', 64, 16, 1, 3, gridAngle, 560, 130],
    ['an 8 × 8 × 8 cube', 512, 8, 8, 9, viewPreset('default'), 500, 300],
  ])('are drawn apart: %s', (_, count, cols, layers, selected, angle, width, height) => {
    const scene = buildScene3d({
      frames: frames(count),
      cols,
      layers,
      selected,
      angle,
      width,
      height,
      levelColors: false,
      palette: palette3d,
    });
    expect(apart(scene.labels)).toBe(true);
    const texts = scene.labels.map((l) => l.text);
    expect(texts).toContain('X');
    if (cols === count) expect(texts).toContain(String(selected + 1));
  });
});
