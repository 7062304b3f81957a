// Dragging across the harmonics bars: levels and phases set in every target.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameMagnitudes, framePhases } from '$lib/lumencore';
import { barAt, barValue, levelScale, phaseBar } from '$lib/harmonics/bars';
import { HarmonicsDrag } from '$lib/harmonics/drag';
import { frameMean } from '$lib/harmonics/phases';
import { levelHandles, type Bounds } from '$lib/editor/limits';
import { loadLibrary, wave } from '../support/tables';

beforeAll(loadLibrary);

const n = 2048;
const free: Bounds = { region: null, limitOn: false, upper: levelHandles(1), lower: levelHandles(-1) };
const frames = (...list: Float32Array[]) => new Map(list.map((f, i) => [i, f]));

describe('bar geometry', () => {
  it('maps the pointer to a harmonic and a value', () => {
    expect(barAt(0, 640, 64)).toBe(1);
    expect(barAt(639.9, 640, 64)).toBe(64);
    expect(barAt(700, 640, 64)).toBe(64);
    expect(barValue(0, 100, 'level')).toBe(1);
    expect(barValue(50, 100, 'level')).toBe(0.25);
    expect(barValue(50, 100, 'phase')).toBe(0);
    expect(barValue(100, 100, 'phase')).toBe(-Math.PI);
  });

  it('scales by the loudest of the shown harmonics and draws phase bars at least 1.5 px', () => {
    expect(levelScale(Float32Array.from([5, 0.5, 0.25, 9]), 2)).toBe(0.5);
    expect(levelScale(new Float32Array(4), 2)).toBe(1e-6);
    expect(phaseBar(Math.PI, 100)).toEqual({ top: 2, bottom: 50 });
    const flat = phaseBar(0, 100);
    expect(flat.bottom - flat.top).toBe(1.5);
  });
});

describe('HarmonicsDrag', () => {
  it('raising a silent harmonic starts it as a sine', () => {
    const drag = new HarmonicsDrag(frames(wave(n, 1, 0.8)), 0, 64, 'level');
    drag.to({ k: 3, value: 0.25 });
    const out = drag.frames(free).get(0)!;
    const m = frameMagnitudes(out);
    expect(m[3]).toBeCloseTo(0.25 * 0.8, 4);
    expect(framePhases(out)[3]).toBeCloseTo(-Math.PI / 2, 3);
    expect(m[1]).toBeCloseTo(0.8, 4);
  });

  it('fills every bar between two points, interpolating the value', () => {
    const drag = new HarmonicsDrag(frames(wave(n, 1, 1)), 0, 64, 'level');
    drag.to({ k: 2, value: 0 });
    drag.to({ k: 8, value: 0.6 });
    const m = frameMagnitudes(drag.frames(free).get(0)!);
    for (let k = 2; k <= 8; k++) expect(m[k], `harmonic ${k}`).toBeCloseTo(((k - 2) / 6) * 0.6, 4);
    drag.to({ k: 4, value: 0 }); // backwards too
    const back = frameMagnitudes(drag.frames(free).get(0)!);
    expect(back[6]).toBeCloseTo(0.3, 4);
    expect(back[4]).toBeCloseTo(0, 4);
  });

  it('sets the same harmonics in every target, each from its own spectrum and mean', () => {
    const drag = new HarmonicsDrag(frames(wave(n, 1, 0.5, -0.3), wave(n, 2, 1, 0.1)), 0, 64, 'level');
    expect(drag.scale).toBeCloseTo(0.5, 6);
    drag.to({ k: 5, value: 1 });
    const out = drag.frames(free);
    expect(frameMagnitudes(out.get(0)!)[5]).toBeCloseTo(0.5, 4);
    expect(frameMagnitudes(out.get(1)!)[5]).toBeCloseTo(0.5, 4);
    expect(frameMagnitudes(out.get(1)!)[2]).toBeCloseTo(1, 4);
    // The signed mean stays: a negative one does not come back positive.
    expect(frameMean(out.get(0)!)).toBeCloseTo(-0.3, 5);
    expect(frameMean(out.get(1)!)).toBeCloseTo(0.1, 5);
  });

  it('holds a scale of at least 0.05 for a quiet frame', () => {
    expect(new HarmonicsDrag(frames(wave(n, 1, 0.001)), 0, 64, 'level').scale).toBe(0.05);
  });

  it('sets phases in phase mode and leaves levels alone', () => {
    const drag = new HarmonicsDrag(frames(wave(n, 2, 0.7)), 0, 64, 'phase');
    drag.to({ k: 2, value: 1 });
    const out = drag.frames(free).get(0)!;
    expect(framePhases(out)[2]).toBeCloseTo(1, 3);
    expect(frameMagnitudes(out)[2]).toBeCloseTo(0.7, 4);
  });

  it('keeps the edit inside the region with a soft edge', () => {
    const base = wave(n, 1, 0.5);
    const drag = new HarmonicsDrag(frames(base), 0, 64, 'level');
    drag.to({ k: 1, value: 0 });
    const out = drag.frames({ ...free, region: { a: 0.5, b: 0.75 } }).get(0)!;
    expect(out[100]).toBe(base[100]);
    expect(out[1200]).toBeCloseTo(0, 5);
    const edge = Math.round(0.75 * n) + 15; // inside the 31-sample edge: part way
    expect(Math.abs(out[edge])).toBeGreaterThan(0);
    expect(Math.abs(out[edge])).toBeLessThan(Math.abs(base[edge]));
  });
});
