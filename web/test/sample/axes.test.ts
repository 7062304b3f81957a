// The axis model: shapes, per-role indices, counts and the picker's total line.
import { describe, expect, it } from 'vitest';
import { axesCoordinates, axesShape, countsFor, countText, roleCount, totalLine, withFixedCounts, type Axis } from '$lib/sample/axes';
import { sampleRolesFor } from '$lib/sample/methods';

const axes = (...list: [string, number][]): Axis[] => list.map(([role, count]) => ({ role, count }));

describe('axes', () => {
  it.each([
    [1, { cols: 64, rows: 1, layers: 1 }],
    [2, { cols: 64, rows: 8, layers: 1 }],
    [3, { cols: 64, rows: 8, layers: 2 }],
  ])('dims %i takes only the active axes: %o', (dims, shape) => {
    expect(axesShape(dims, axes(['time', 64], ['time', 8], ['method', 2]))).toEqual(shape);
  });

  it('two Time axes make one timeline, row by row', () => {
    const cells = axesCoordinates(2, axes(['time', 64], ['time', 8]), ['time', 'brightness']);
    expect(cells).toHaveLength(512);
    expect(cells.map((c) => c.time.i)).toEqual(Array.from({ length: 512 }, (_, i) => i));
    expect(cells[511].time).toEqual({ i: 511, n: 512, p: 1 });
    expect(cells[0].brightness).toEqual({ i: 0, n: 1, p: 0 });
    expect(roleCount(2, axes(['time', 64], ['time', 8]), 'time')).toBe(512);
  });

  it('a time × brightness grid shares each column’s snapshot while rows run from bright to dark', () => {
    const cells = axesCoordinates(2, axes(['time', 4], ['brightness', 3]), ['time', 'brightness']);
    expect(cells.map((c) => c.time.i)).toEqual([0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3]);
    expect(cells.map((c) => c.brightness.p)).toEqual([0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1]);
  });

  it('an inactive axis counts for nothing', () => {
    expect(roleCount(1, axes(['time', 64], ['brightness', 8]), 'brightness')).toBe(1);
    expect(axesCoordinates(1, axes(['time', 3], ['time', 8]), ['time']).map((c) => c.time.n)).toEqual([3, 3, 3]);
  });

  it('the Method role forces one step per ticked method', () => {
    expect(withFixedCounts(axes(['time', 8], ['method', 5]), sampleRolesFor(3))).toEqual(axes(['time', 8], ['method', 3]));
    expect(withFixedCounts(axes(['method', 5]), sampleRolesFor(0))).toEqual(axes(['method', 1]));
  });

  it('offers the usual counts, with an unusual current count added in order', () => {
    expect(countsFor(64)).toHaveLength(16);
    expect(countsFor(7).slice(4, 7)).toEqual([6, 7, 8]);
  });

  it('the total line names the product and warns past the maximum', () => {
    expect(totalLine(1, axes(['time', 64]))).toEqual({ text: '64 frames', over: false });
    expect(totalLine(2, axes(['time', 64], ['time', 8]))).toEqual({ text: '64 × 8 = 512 frames', over: false });
    expect(totalLine(3, axes(['time', 32], ['time', 32], ['time', 2]))).toEqual({
      text: '32 × 32 × 2 = 2048 frames · more than 1024; use fewer steps',
      over: true,
    });
  });

  it('count texts', () => {
    expect([countText(64, 1, 1), countText(1, 1, 1), countText(8, 4, 1), countText(8, 4, 2)]).toEqual([
      '64 frames',
      '1 frame',
      '8 × 4',
      '8 × 4 × 2',
    ]);
  });
});
