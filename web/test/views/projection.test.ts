import { describe, expect, it } from 'vitest';
import {
  columnSpan,
  fitBox,
  fitProjection,
  gridRowZ,
  layerHeight,
  lineSteps,
  rotate,
  rowZ,
  sceneMetrics,
  shape3d,
} from '$lib/views/projection';
import { viewPreset } from '$lib/views/angles';

describe('the shape the 3-D view draws', () => {
  it.each([
    [10, 3, 1, { cols: 10, rows: 1, layers: 1, grid: false, cube: false }],
    [64, 64, 1, { cols: 64, rows: 1, layers: 1, grid: false, cube: false }],
    [64, 8, 1, { cols: 8, rows: 8, layers: 1, grid: true, cube: false }],
    [512, 8, 8, { cols: 8, rows: 8, layers: 8, grid: true, cube: true }],
    [64, 8, 3, { cols: 8, rows: 8, layers: 1, grid: true, cube: false }],
    [8, 8, 1, { cols: 8, rows: 1, layers: 1, grid: false, cube: false }],
    [16, 8, 2, { cols: 8, rows: 1, layers: 2, grid: true, cube: true }],
    [12, 0, 1, { cols: 12, rows: 1, layers: 1, grid: false, cube: false }],
  ])('%i frames with cols %i and layers %i', (count, cols, layers, expected) => {
    expect(shape3d(count, cols, layers)).toEqual({ count, ...expected });
  });

  it('draws nothing for an empty table', () => {
    expect(shape3d(0, 4, 1)).toMatchObject({ count: 0, rows: 0 });
  });
});

describe('placement of lines', () => {
  it('spreads a row over 1.35 and a grid over 1.9, row 1 at the back', () => {
    expect(sceneMetrics(shape3d(64, 64))).toEqual({ waveHeight: 0.36, depth: 1.35 });
    expect(sceneMetrics(shape3d(64, 8)).waveHeight).toBeCloseTo(0.216, 12);
    expect(sceneMetrics(shape3d(512, 8, 8)).waveHeight).toBeCloseTo(0.06, 12);
    expect(rowZ(0, 64, 1.35)).toBeCloseTo(-0.675, 12);
    expect(rowZ(63, 64, 1.35)).toBeCloseTo(0.675, 12);
    expect(rowZ(0, 1, 1.35)).toBe(0);
    expect(gridRowZ(0, 8, 1.9)).toBeCloseTo(0.95, 12);
    expect(gridRowZ(7, 8, 1.9)).toBeCloseTo(-0.95, 12);
    expect(gridRowZ(0, 1, 1.9)).toBe(0);
    expect(layerHeight(0, 8)).toBeCloseTo(-0.75, 12);
    expect(layerHeight(7, 8)).toBeCloseTo(0.75, 12);
    expect(layerHeight(0, 1)).toBe(0);
  });

  it('leaves 0.18 of a cell between columns', () => {
    const [a0, a1] = columnSpan(0, 8);
    const [b0] = columnSpan(1, 8);
    expect(a0).toBeCloseTo(-0.9775, 12);
    expect(a1).toBeCloseTo(-0.7725, 12);
    expect(b0 - a1).toBeCloseTo(0.18 * 0.25, 12);
  });

  it.each([
    [shape3d(64, 64), 320],
    [shape3d(64, 8), 60],
    [shape3d(4096, 64), 24],
    [shape3d(512, 8, 8), 45],
  ])('takes %# steps per line', (shape, steps) => {
    expect(lineSteps(shape)).toBe(steps);
  });
});

describe('rotation and fitting', () => {
  it('turns by yaw, then tilts by pitch (larger depth is farther)', () => {
    const angle = { yaw: 0.38, pitch: 0.55 };
    const [x, y, d] = rotate(1, 0, 0, angle);
    expect(x).toBeCloseTo(0.9286646355765102, 12);
    expect(y).toBeCloseTo(-0.19387539231113127, 12);
    expect(d).toBeCloseTo(-0.3162187959083906, 12);
    const back = rotate(0, 0.36, 0.675, angle);
    expect(back[0]).toBeCloseTo(0.25037131685376335, 12);
    expect(back[1]).toBeCloseTo(0.6345546007998081, 12);
    expect(back[2]).toBeCloseTo(0.3462364254389026, 12);
  });

  it('fits the row box to the canvas with 8 px to spare on the tighter axis, centred', () => {
    const shape = shape3d(64, 64);
    const front = viewPreset('front');
    const p = fitProjection(shape, front, 1180, 760);
    // from the front the box is x −1.18 … 1 and y −0.36 … 0.36: width is the tighter axis
    expect(p.scale).toBeCloseTo(1164 / 2.18, 9);
    expect(p.px(-1.18, 0, 0)).toBeCloseTo(8, 9);
    expect(p.px(1, 0, 0)).toBeCloseTo(1172, 9);
    expect(p.py(0, 0.36, 0) + p.py(0, -0.36, 0)).toBeCloseTo(760, 9);
  });

  it('from the top keeps the depth of the box in the height, the back at the top', () => {
    const shape = shape3d(64, 8);
    const box = fitBox(shape, sceneMetrics(shape));
    expect(box).toEqual({ x: [-1.24, 1.14], y: [-0.216, 0.216], z: [-0.95 - 0.418, 0.95] });
    const p = fitProjection(shape, viewPreset('top'), 1180, 760);
    expect(p.scale).toBeCloseTo(744 / (0.95 + 0.95 + 0.418), 6);
    expect(p.py(0, 0, 0.95)).toBeCloseTo(8, 6);
    expect(p.py(0, 0, -1.368)).toBeCloseTo(752, 6);
  });

  it('zooms about the canvas centre and then pans', () => {
    const shape = shape3d(64, 64);
    const angle = { yaw: 0.38, pitch: 0.55 };
    const plain = fitProjection(shape, angle, 800, 400);
    const zoomed = fitProjection(shape, angle, 800, 400, { scale: 2, panX: 10, panY: -5 });
    const [x, y] = plain.point(0.5, 0.1, -0.3);
    const [zx, zy] = zoomed.point(0.5, 0.1, -0.3);
    expect(zx).toBeCloseTo(400 + (x - 400) * 2 + 10, 9);
    expect(zy).toBeCloseTo(200 + (y - 200) * 2 - 5, 9);
  });
});
