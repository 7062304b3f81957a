import { describe, expect, it } from 'vitest';
import { Horizon } from '$lib/views/occlusion';
import { buildScene3d } from '$lib/views/scene3d';
import { viewPreset } from '$lib/views/angles';
import { palette3d } from '../support/palettes';

const intervals = (h: Horizon, c: number) =>
  Array.from({ length: h.count[c] }, (_, k) => [h.top[c * h.slots + k], h.bottom[c * h.slots + k]]);

describe('covered intervals of a column', () => {
  it('keeps separate intervals sorted and folds overlapping ones together', () => {
    const h = new Horizon(10);
    h.cover(3, 50, 60);
    h.cover(3, 10, 20);
    h.cover(3, 30, 35);
    expect(intervals(h, 3)).toEqual([
      [10, 20],
      [30, 35],
      [50, 60],
    ]);
    h.cover(3, 18, 52);
    expect(intervals(h, 3)).toEqual([[10, 60]]);
    expect(h.covered(3, 40)).toBe(true);
    expect(h.covered(3, 10.2)).toBe(false);
    expect(h.covered(4, 40)).toBe(false);
    expect(h.covered(-1, 40)).toBe(false);
  });

  it('when full, joins a new interval to its nearer neighbour', () => {
    const h = new Horizon(2);
    for (const y of [0, 100, 200, 300]) h.cover(1, y, y + 10);
    h.cover(1, 115, 120);
    expect(intervals(h, 1)).toEqual([
      [0, 10],
      [100, 120],
      [200, 210],
      [300, 310],
    ]);
  });
});

describe('hidden lines', () => {
  const palette = palette3d;
  const flat = (v: number) => new Float32Array(16).fill(v);
  const visibleShare = (line: { visFrom: Float32Array; visTo: Float32Array }) => {
    let sum = 0;
    for (let s = 0; s < line.visFrom.length; s++) sum += Math.max(0, line.visTo[s] - line.visFrom[s]);
    return sum / line.visFrom.length;
  };
  const scene = (far: number, pitch = 0) =>
    buildScene3d({
      frames: [flat(0), flat(far)],
      cols: 2,
      angle: { yaw: 0, pitch },
      width: 600,
      height: 300,
      levelColors: false,
      palette,
    });

  it('hides a farther line inside the curtain hanging from a nearer one, not one above it', () => {
    // From the front both lines fall on one place; frame 1 lies behind frame 0.
    const below = scene(-0.5);
    expect(below.lines.map((l) => l.index)).toEqual([1, 0]);
    expect(visibleShare(below.lines[1])).toBe(1);
    expect(visibleShare(below.lines[0])).toBe(0);
    const above = scene(0.5);
    expect(visibleShare(above.lines[0])).toBe(1);
  });

  it('shows a farther line again below the nearer one’s base line', () => {
    // the base line hangs 1.05 wave heights below; a line lower than that shows
    expect(visibleShare(scene(-1).lines[0])).toBe(0);
    const s = buildScene3d({
      frames: [flat(0), flat(-1)],
      cols: 2,
      angle: viewPreset('front'),
      width: 600,
      height: 300,
      levelColors: false,
      palette,
      peak: 0.9,
    });
    expect(visibleShare(s.lines[0])).toBe(1);
  });

  it('looking from below, hangs the curtain upward', () => {
    expect(visibleShare(scene(0.5, -0.1).lines[0])).toBe(0);
    expect(visibleShare(scene(-0.5, -0.1).lines[0])).toBe(1);
  });
});
