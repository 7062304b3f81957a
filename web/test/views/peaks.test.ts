import { describe, expect, it } from 'vitest';
import { wavePeak } from '$lib/canvas';
import { keptWavePeak, tablePeak } from '$lib/views/peaks';
import { buildGridScene } from '$lib/views/gridScene';
import { countedFrame } from '../support/countedFrames';
import { gridPalette } from '../support/palettes';

const ramp = (n: number, top: number) => Array.from({ length: n }, (_, i) => (top * (i - n / 2)) / (n / 2));

describe('peaks kept per frame', () => {
  it('answer wavePeak: the largest absolute sample, at least 1', () => {
    for (const values of [[0.2, -0.5], [0.2, -3.5, 2], []]) {
      const frame = Float32Array.from(values);
      expect(keptWavePeak(frame)).toBe(wavePeak(frame));
    }
    expect(tablePeak([Float32Array.from([0.5]), Float32Array.from([-2.5, 1])])).toBe(2.5);
    expect(tablePeak([])).toBe(1);
  });

  it('scan each frame once: after an edit only the changed frame is read', () => {
    const counted = Array.from({ length: 8 }, (_, k) => countedFrame(ramp(64, 1 + k / 8)));
    const frames = counted.map((c) => c.frame);
    expect(tablePeak(frames)).toBeCloseTo(1 + 7 / 8, 6);
    const first = counted.map((c) => c.reads());
    expect(first.every((n) => n === 64)).toBe(true);

    const edited = countedFrame(ramp(64, 3));
    const next = frames.slice();
    next[2] = edited.frame;
    expect(tablePeak(next)).toBe(3);
    expect(tablePeak(next)).toBe(3);
    expect(counted.map((c) => c.reads())).toEqual(first);
    expect(edited.reads()).toBe(64);
  });

  it('serve the grid view: a redraw reads no frame again', () => {
    const counted = Array.from({ length: 16 }, (_, k) => countedFrame(ramp(32, 1 + k)));
    const frames = counted.map((c) => c.frame);
    const input = {
      frames,
      cols: 4,
      rows: 4,
      keys: [],
      multi: new Set<number>(),
      position: null,
      scanning: false,
      strips: true,
      width: 400,
      height: 300,
      palette: gridPalette,
    };
    const first = buildGridScene({ ...input, selected: 0 });
    const reads = counted.map((c) => c.reads());
    const second = buildGridScene({ ...input, selected: 5 });
    expect(counted.map((c) => c.reads())).toEqual(reads);
    expect(second.cells.map((c) => c.wave.scale)).toEqual(first.cells.map((c) => c.wave.scale));
    expect(first.cells[3].wave.scale).toBeCloseTo((first.cells[3].rect.h / 2 - 3) / 4, 9);
  });
});
