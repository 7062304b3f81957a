import { describe, expect, it } from 'vitest';
import { cellOf, flattenFrames, frameSizeChoices, frameSizes, indexOf, splitFrames } from '$lib/table/frames';

describe('frame utilities', () => {
  it('offers the five frame sizes', () => {
    expect(frameSizes).toEqual([256, 512, 1024, 2048, 4096]);
  });

  it('offers another size in its place among them while a select shows it', () => {
    expect(frameSizeChoices(2048)).toBe(frameSizes);
    expect(frameSizeChoices(16)).toEqual([16, 256, 512, 1024, 2048, 4096]);
    expect(frameSizeChoices(600)).toEqual([256, 512, 600, 1024, 2048, 4096]);
    expect(frameSizeChoices(8192)).toEqual([256, 512, 1024, 2048, 4096, 8192]);
  });

  it('splits into copies and drops a partial tail', () => {
    const flat = Float32Array.from({ length: 7 }, (_, i) => i);
    const frames = splitFrames(flat, 3);
    expect(frames.map((f) => [...f])).toEqual([
      [0, 1, 2],
      [3, 4, 5],
    ]);
    frames[0][0] = 9;
    expect(flat[0]).toBe(0);
    expect(splitFrames(flat, 0)).toEqual([]);
  });

  it('flattens back to back, and nothing to an empty array', () => {
    expect([...flattenFrames([new Float32Array([1, 2]), new Float32Array([3, 4])])]).toEqual([1, 2, 3, 4]);
    expect(flattenFrames([]).length).toBe(0);
  });

  it.each([
    [0, { x: 0, y: 0, z: 0 }],
    [5, { x: 1, y: 1, z: 0 }],
    [13, { x: 1, y: 0, z: 1 }],
    [23, { x: 3, y: 2, z: 1 }],
  ])('index %d of a 4 × 3 layer is cell %j and back', (i, cell) => {
    expect(cellOf(i, 4, 3)).toEqual(cell);
    expect(indexOf(cell.x, cell.y, cell.z, 4, 3)).toBe(i);
  });
});
