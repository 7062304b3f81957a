import { describe, expect, it } from 'vitest';
import { arrowTarget } from '$lib/shell/navigation';
import { cellAt, octaveBase, positionsOf, stepOctave } from '$lib/audition/positions';

const row = { cols: 8, rows: 1, layers: 1 };
const grid = { cols: 4, rows: 3, layers: 1 };
const volume = { cols: 3, rows: 2, layers: 2 };

describe('arrow keys', () => {
  it.each([
    ['row right', 3, 'right', row, 8, 4],
    ['row left', 3, 'left', row, 8, 2],
    ['row up is −1', 3, 'up', row, 8, 2],
    ['row down is +1', 3, 'down', row, 8, 4],
    ['row right from the last frame stays', 7, 'right', row, 8, 7],
    ['row left from the first frame stays', 0, 'left', row, 8, 0],
    ['grid down is + cols', 1, 'down', grid, 12, 5],
    ['grid up is − cols', 5, 'up', grid, 12, 1],
    ['grid down from the last row is clamped', 9, 'down', grid, 12, 11],
    ['volume down within the layer', 1, 'down', volume, 12, 4],
    ['volume down that would leave the layer', 4, 'down', volume, 12, null],
    ['volume right into the next layer', 5, 'right', volume, 12, null],
    ['volume left out of the second layer', 6, 'left', volume, 12, null],
    ['volume up in the second layer', 10, 'up', volume, 12, 7],
  ] as const)('%s', (_, from, direction, shape, count, expected) => {
    expect(arrowTarget(from, direction, shape, count)).toBe(expected);
  });

  it('does nothing on an empty table', () => {
    expect(arrowTarget(0, 'right', row, 0)).toBeNull();
  });
});

describe('audition positions', () => {
  it('point at the rounded cell, taking the layer from z on volumes', () => {
    expect(cellAt({ x: 0.5, y: 0.5 }, grid, 0)).toBe(1 * 4 + 2);
    expect(cellAt({ x: 1, y: 1, z: 1 }, volume, 0)).toBe(11);
    expect(cellAt({ x: 0, y: 0 }, volume, 1)).toBe(6);
    expect(cellAt({ x: 0.7, y: 0, z: 0.9 }, { cols: 1, rows: 1, layers: 1 }, 0)).toBe(0);
    expect(cellAt({ x: 0.5, y: 0 }, row, 0)).toBe(4);
  });

  it('move to a cell as column ÷ (cols − 1), 0 on a single line', () => {
    expect(positionsOf(6, grid)).toEqual({ x: 2 / 3, y: 0.5, z: 0 });
    expect(positionsOf(11, volume)).toEqual({ x: 1, y: 1, z: 1 });
    expect(positionsOf(0, { cols: 1, rows: 1, layers: 1 })).toEqual({ x: 0, y: 0, z: 0 });
    for (let i = 0; i < 12; i++) expect(cellAt(positionsOf(i, volume), volume, 0)).toBe(i);
  });

  it('keep the octave within 0-7 and play from its C', () => {
    expect(octaveBase(3)).toBe(48);
    expect(stepOctave(7, 1)).toBe(7);
    expect(stepOctave(0, -1)).toBe(0);
    expect([1, 1, 1, 1].reduce((o, s) => stepOctave(o, s), 3)).toBe(7);
  });
});
