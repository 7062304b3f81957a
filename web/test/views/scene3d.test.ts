import { describe, expect, it } from 'vitest';
import { buildScene3d, pickFrame, playheadCell, rowModeFrames, thinnedNumbers, type SceneLine } from '$lib/views/scene3d';
import { HeatImageKeeper, heatImage, heatWeight, levelBucket, levelColours } from '$lib/views/levels';
import { shape3d } from '$lib/views/projection';
import { defaultAngle, viewPreset } from '$lib/views/angles';
import { countedFrame } from '../support/countedFrames';
import { palette3d } from '../support/palettes';

const palette = palette3d;

const sines = (count: number, size = 64) =>
  Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: size }, (_, i) => Math.sin((2 * Math.PI * (1 + (f % 3)) * i) / size)),
  );

function scene(count: number, cols: number, extra: Partial<Parameters<typeof buildScene3d>[0]> = {}) {
  return buildScene3d({
    frames: sines(count),
    cols,
    angle: defaultAngle,
    width: 1180,
    height: 760,
    levelColors: false,
    palette,
    ...extra,
  });
}

describe('which lines a 3-D view draws', () => {
  it('in row mode with 200 frames: 0, 3, 6, … 198, then 199 and the selected frame', () => {
    const drawn = rowModeFrames(200, 100);
    expect(drawn.slice(0, 3)).toEqual([0, 3, 6]);
    expect(drawn.slice(-3)).toEqual([198, 199, 100]);
    expect(drawn).toHaveLength(67 + 2);
    expect(rowModeFrames(64, 10)).toEqual(Array.from({ length: 64 }, (_, i) => i));
  });

  it('draws every cell of a grid with its own steps, back to front', () => {
    const s = scene(64, 8);
    expect(s.lines).toHaveLength(64);
    expect(s.lines[0].points.length).toBe(2 * 61);
    for (let k = 1; k < s.lines.length; k++) expect(s.lines[k].depth).toBeLessThanOrEqual(s.lines[k - 1].depth);
    // at the grid angle the back row (row 1) comes first
    const g = scene(64, 8, { angle: viewPreset('front') });
    expect(Math.floor(g.lines[0].index / 8)).toBe(0);
    expect(Math.floor(g.lines[63].index / 8)).toBe(7);
  });

  it('treats 10 frames with 3 columns as one row of 10', () => {
    const s = scene(10, 3);
    expect(s.shape.grid).toBe(false);
    expect(s.lines).toHaveLength(10);
    expect(s.lines[0].points.length).toBe(2 * 321);
  });

  it('draws nothing for an empty table', () => {
    expect(scene(0, 1).lines).toEqual([]);
  });
});

describe('strokes of the lines', () => {
  it('gives the selected frame the accent, multi frames the faded accent, and others the trace by nearness', () => {
    const s = scene(64, 64, { selected: 5, multi: new Set([5, 9]) });
    const byIndex = new Map(s.lines.map((l) => [l.index, l]));
    expect(byIndex.get(5)).toMatchObject({ role: 'selected', stroke: 'rgba(94, 240, 192, 1)', width: 2 });
    expect(byIndex.get(9)).toMatchObject({ role: 'multi', stroke: 'rgba(94, 240, 192, 0.7)', width: 1.5 });
    // the farthest line (the last frame at the default angle) at 0.25, the nearest at 0.8
    expect(s.lines[0]).toMatchObject({ index: 63, stroke: 'rgba(150, 200, 190, 0.25)', width: 1 });
    expect(s.lines[63]).toMatchObject({ index: 0, stroke: 'rgba(150, 200, 190, 0.8)' });
  });

  it('in grid mode raises the selected frame’s row by 0.2 and marks the playhead’s cell', () => {
    const s = scene(16, 4, { selected: 5, playhead: { x: 1, y: 0 }, angle: viewPreset('front') });
    const byIndex = new Map(s.lines.map((l) => [l.index, l]));
    expect(byIndex.get(3)).toMatchObject({ role: 'playhead', stroke: 'rgba(255, 180, 84, 1)', width: 1.5 });
    // from the front, row 2 (indices 4-7) has nearness 2/3: 0.22 + 0.5 × 2/3 + 0.2
    const alpha = (l: SceneLine) => Number(/, ([\d.]+)\)$/.exec(l.stroke)![1]);
    expect(alpha(byIndex.get(4)!)).toBeCloseTo(0.22 + 0.5 * (1 / 3) + 0.2, 9);
    expect(alpha(byIndex.get(8)!)).toBeCloseTo(0.22 + 0.5 * (2 / 3), 9);
  });

  it('puts the row playhead between lines, not pickable', () => {
    const s = scene(11, 11, { playhead: { x: 0.46, y: 0 }, angle: viewPreset('front') });
    const head = s.lines.find((l) => l.role === 'playhead')!;
    expect(head.index).toBe(5);
    expect(head.pickable).toBe(false);
    expect(head.depth).toBeCloseTo((0.46 - 0.5) * 1.35, 9);
  });

  it('colours segments by level in 12 buckets', () => {
    expect([-1, -0.99, -0.01, 0, 0.5, 1, 7].map(levelBucket)).toEqual([0, 0, 5, 6, 9, 11, 11]);
    const colours = levelColours(palette.trace, palette.heatPos, palette.heatNeg);
    const t = 11 / 12; // |(0 + 0.5) ÷ 12 × 2 − 1|
    expect(colours[0][0]).toBeCloseTo(150 + (255 - 150) * t, 9);
    expect(colours[11][1]).toBeCloseTo(200 + (240 - 200) * t, 9);
    const s = scene(64, 64, { levelColors: true });
    const line = s.lines.find((l) => l.role === 'level')!;
    expect(line.buckets).toHaveLength(320);
    expect(line.bucketStrokes).toHaveLength(12);
  });

  it('places the base line below the lines, above them when looking from below', () => {
    const up = scene(1, 1, { angle: viewPreset('front') });
    const down = scene(1, 1, { angle: { yaw: 0, pitch: -0.2 } });
    const p = up.projection;
    expect(up.lines[0].base[1]).toBeCloseTo(p.py(1, -1.05 * 0.36, 0), 9);
    expect(down.lines[0].base[1]).toBeCloseTo(down.projection.py(1, 1.05 * 0.36, 0), 9);
  });
});

describe('heat map', () => {
  it('shows fully from the top preset, with the lines at alpha 0.15', () => {
    const s = scene(64, 64, { angle: viewPreset('top') });
    expect(s.heat?.weight).toBe(1);
    expect(s.lineAlpha).toBeCloseTo(0.15, 12);
    expect(heatWeight(1.15)).toBe(0);
    expect(heatWeight(1.3)).toBeCloseTo(0.5, 12);
    expect(scene(64, 64).heat).toBeNull();
  });

  it('is never shown in a cube', () => {
    expect(scene(512, 8, { layers: 8, angle: viewPreset('top') }).heat).toBeNull();
  });

  it('has a pixel row per frame (last on top) or per table row', () => {
    const frames = [new Float32Array([-1, -1]), new Float32Array([1, 1])];
    const colours = { zero: [0, 0, 0], pos: [0, 200, 0], neg: [200, 0, 0], trace: [100, 100, 100] } as const;
    const row = heatImage({ frames, cols: 2, rows: 1, grid: false, peak: 1, colours, levelColors: true });
    expect([row.width, row.height]).toEqual([256, 2]);
    expect([...row.data.slice(0, 4)]).toEqual([0, 200, 0, 255]);
    expect([...row.data.slice(256 * 4, 256 * 4 + 4)]).toEqual([200, 0, 0, 255]);
    const grid = heatImage({ frames, cols: 2, rows: 1, grid: true, peak: 1, colours, levelColors: false });
    expect([grid.width, grid.height]).toEqual([256, 1]);
    expect([...grid.data.slice(0, 4)]).toEqual([0, 0, 0, 255]);
    expect([...grid.data.slice(128 * 4, 128 * 4 + 4)]).toEqual([100, 100, 100, 255]);
  });

  it('is kept across edits: only the changed frames are read again, and it matches a new image', () => {
    const colours = { zero: [0, 0, 0], pos: [0, 200, 0], neg: [200, 0, 0], trace: [100, 100, 100] } as const;
    for (const [cols, rows, grid] of [
      [1, 1, false],
      [4, 3, true],
    ] as const) {
      const counted = Array.from({ length: 12 }, (_, k) => countedFrame(sines(12, 64)[k]));
      const frames = counted.map((c) => c.frame);
      const keeper = new HeatImageKeeper();
      const input = (list: readonly Float32Array[], peak = 1, levelColors = true) => ({
        frames: list,
        cols,
        rows,
        grid,
        peak,
        colours,
        levelColors,
      });
      expect(keeper.update(input(frames)).changed).toBe(true);
      const reads = counted.map((c) => c.reads());
      expect(keeper.update(input(frames)).changed).toBe(false);

      const next = frames.slice();
      next[5] = Float32Array.from({ length: 64 }, (_, i) => (i < 32 ? 0.9 : -0.4));
      const kept = keeper.update(input(next));
      expect(kept.changed).toBe(true);
      expect(counted.map((c) => c.reads())).toEqual(reads);
      expect(kept.image.data).toEqual(heatImage(input(next)).data);
      // A new peak or colouring repaints the whole image.
      expect(keeper.update(input(next, 2, false)).image.data).toEqual(heatImage(input(next, 2, false)).data);
    }
  });
});

describe('labels', () => {
  it('thins column numbers above 8 and 16, always showing the selected one', () => {
    expect(thinnedNumbers(8, -1)).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
    expect(thinnedNumbers(12, 5)).toEqual([0, 2, 4, 5, 6, 8, 10]);
    expect(thinnedNumbers(32, -1)).toEqual([0, 4, 8, 12, 16, 20, 24, 28]);
  });

  it('labels the first, last and selected frame of a row and the X axis', () => {
    const texts = scene(64, 64, { selected: 20 }).labels.map((l) => l.text);
    expect(texts).toEqual(['1', '64', '21', 'X']);
    const cube = scene(512, 8, { layers: 8 }).labels.map((l) => l.text);
    expect(cube).toContain('Z');
  });
});

describe('picking the nearest line', () => {
  const line = (index: number, depth: number, y: number): SceneLine => ({
    index,
    role: 'plain',
    pickable: true,
    depth,
    points: Float32Array.from([0, y, 50, y, 100, y]),
    base: [0, 0, 0, 0],
    stroke: '',
    width: 1,
    visFrom: new Float32Array(2),
    visTo: new Float32Array(2).fill(1),
  });
  // back to front, as a scene holds them
  const lines = [line(1, 1, 100), line(2, 0, 110)];

  it.each([
    [50, 119, 2], // near line 10 px below it
    [50, 103, 2], // the far line is 3 px, the near one 7 px: not more than 4 px closer
    [50, 101, 1], // the far line is 1 px, the near one 9 px: more than 4 px closer
    [50, 136, -1], // 26 px from the nearest point does not count
    [50, 135.5, 2],
  ])('at (%i, %i) picks %i', (x, y, expected) => {
    expect(pickFrame(lines, x, y)).toBe(expected);
  });

  it('picks a frame of a real scene under its own line, not the playhead', () => {
    const s = scene(64, 8, { playhead: { x: 0.5, y: 0.5 } });
    const target = s.lines.find((l) => l.index === 60)!;
    expect(pickFrame(s.lines, target.points[30], target.points[31] + 2)).toBe(60);
    const row = scene(11, 11, { playhead: { x: 0.5, y: 0 } });
    const head = row.lines.find((l) => !l.pickable)!;
    expect(pickFrame([head], head.points[0], head.points[1])).toBe(-1);
  });

  it('finds the playhead’s cell of a grid and a cube', () => {
    expect(playheadCell(shape3d(16, 4), { x: 1, y: 1 / 3 })).toBe(7);
    expect(playheadCell(shape3d(512, 8, 8), { x: 0, y: 0, z: 1 })).toBe(448);
    expect(playheadCell(shape3d(16, 16), { x: 1, y: 1 })).toBe(-1);
  });
});
