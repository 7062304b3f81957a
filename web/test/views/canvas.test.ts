import { describe, expect, it, vi } from 'vitest';
import {
  drawWave,
  drawWaveWindow,
  holdRedraws,
  mod,
  parseColour,
  releaseRedraws,
  requestRedraw,
  wavePeak,
  type PathSink,
} from '$lib/canvas';

function recorder() {
  const points: [string, number, number][] = [];
  const sink: PathSink = {
    moveTo: (x, y) => void points.push(['M', x, y]),
    lineTo: (x, y) => void points.push(['L', x, y]),
  };
  return { points, sink };
}

const ramp = (n: number) => Float32Array.from({ length: n }, (_, i) => i / n);

describe('wave paths', () => {
  it('puts about two points per pixel, then repeats the last sample at the right edge', () => {
    const { points, sink } = recorder();
    const frame = ramp(2048);
    drawWave(sink, frame, 10, 50, 100, 20);
    // step floor(2048 / 200) = 10: samples 0, 10, … 2040, then index 2048
    expect(points.length).toBe(205 + 1);
    expect(points[0]).toEqual(['M', 10, 50]);
    expect(points[1][1]).toBeCloseTo(10 + (10 / 2048) * 100, 9);
    expect(points[1][2]).toBeCloseTo(50 - frame[10] * 20, 6);
    expect(points.at(-1)).toEqual(['L', 110, 50 - frame[2047] * 20]);
  });

  it('takes every sample when the box is wider than half the frame, and continues a path without a move', () => {
    const { points, sink } = recorder();
    drawWave(sink, ramp(8), 0, 0, 100, 1, false);
    expect(points.map((p) => p[0]).join('')).toBe('LLLLLLLLL');
    expect(points.map((p) => p[1])).toEqual([0, 12.5, 25, 37.5, 50, 62.5, 75, 87.5, 100]);
  });

  it('draws a window that wraps around the cycle and ends exactly at its right edge', () => {
    const { points, sink } = recorder();
    const frame = Float32Array.from([0, 1, 2, 3, 4, 5, 6, 7]);
    drawWaveWindow(sink, frame, 0.75, 1.3125, 0, 0, 90, 1); // samples 6 … 10.5
    expect(points.map((p) => p[1])).toEqual([0, 20, 40, 60, 80, 90]);
    expect(points.map((p) => 0 - p[2] + 0)).toEqual([6, 7, 0, 1, 2, 2.5]);
  });

  it('finds the peak, never below 1', () => {
    expect(wavePeak(Float32Array.from([0.2, -0.5]))).toBe(1);
    expect(wavePeak(Float32Array.from([0.2, -3.5, 2]))).toBe(3.5);
    expect(wavePeak(new Float32Array(0))).toBe(1);
  });
});

describe('colours and numbers', () => {
  it.each([
    ['#5ef0c0', [94, 240, 192]],
    ['#abc', [170, 187, 204]],
    ['#5ef0c014', [94, 240, 192]],
    ['150, 200, 190', [150, 200, 190]],
    ['rgba(1, 2, 3, 0.5)', [1, 2, 3]],
    ['nonsense', null],
  ])('reads %s', (text, rgb) => {
    expect(parseColour(text)).toEqual(rgb);
  });

  it('takes a true modulo of negative numbers', () => {
    expect(mod(-1, 360)).toBe(359);
    expect(mod(-7 * Math.PI, 2 * Math.PI)).toBeCloseTo(Math.PI, 12);
    expect(mod(5, 3)).toBe(2);
  });
});

describe('held redraws', () => {
  it('collects each redraw once while held and runs them at the last release', () => {
    const a = vi.fn();
    const b = vi.fn();
    holdRedraws();
    holdRedraws();
    requestRedraw(a);
    requestRedraw(a);
    requestRedraw(b);
    releaseRedraws();
    expect(a).not.toHaveBeenCalled();
    releaseRedraws();
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(1);
    requestRedraw(a);
    expect(a).toHaveBeenCalledTimes(2);
  });
});
