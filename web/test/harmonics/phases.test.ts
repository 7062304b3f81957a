// Phase tools: random and Schroeder phases, rebuilding with the mean kept, and peak reduction.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameFromSpectrum, frameMagnitudes, framePhases } from '$lib/lumencore';
import { makeShape } from '$lib/editor/shapes';
import { frameMean, framePeak, minimizePeak, randomPhases, rebuildWithPhases, schroederPhases, seededPhases } from '$lib/harmonics/phases';
import { alignTargets, matchTargets, minimizeTargets, randomizeTargets } from '$lib/harmonics/phaseTools';
import { TableModel } from '$lib/table';
import { loadLibrary, wave } from '../support/tables';

beforeAll(loadLibrary);

const n = 2048;
/** Harmonics 1, 2 and 5 with a negative mean. */
const offset = (): Float32Array => {
  const f = wave(n, 1, 0.5, -0.2);
  const g = wave(n, 2, 0.25);
  const h = wave(n, 5, 0.1);
  return f.map((v, i) => v + g[i] + h[i]);
};

describe('randomPhases', () => {
  it('with seed 1 draws 1.57505 then 2.30355 for harmonics 1 and 2', () => {
    const phases = seededPhases(4, 1);
    expect(phases[1]).toBeCloseTo(1.57505, 5);
    expect(phases[2]).toBeCloseTo(2.30355, 5);
    const rebuilt = framePhases(randomPhases(offset(), 1));
    expect(rebuilt[1]).toBeCloseTo(1.57505, 4);
    expect(rebuilt[2]).toBeCloseTo(2.30355, 4);
  });

  it('gives the same phases for the same seed, others for another, and a seed of 0 still runs', () => {
    expect(seededPhases(8, 7)).toEqual(seededPhases(8, 7));
    expect(seededPhases(8, 8)).not.toEqual(seededPhases(8, 7));
    expect(seededPhases(8, 0).every((p) => Math.abs(p) <= Math.PI && p !== 0)).toBe(true);
  });

  it('keeps the levels', () => {
    const f = offset();
    const before = frameMagnitudes(f);
    const after = frameMagnitudes(randomPhases(f, 42));
    for (const k of [1, 2, 5]) expect(after[k]).toBeCloseTo(before[k], 4);
  });
});

describe('rebuildWithPhases', () => {
  it('keeps a negative mean exactly where the spectrum alone would flip it', () => {
    const f = offset();
    expect(frameMean(f)).toBeCloseTo(-0.2, 6);
    expect(frameMean(frameFromSpectrum(frameMagnitudes(f), framePhases(f), n))).toBeCloseTo(0.2, 5);
    expect(frameMean(rebuildWithPhases(f, new Float32Array(n / 2)))).toBeCloseTo(-0.2, 6);
  });
});

describe('schroederPhases', () => {
  it('follows the running power sums', () => {
    const m = [0, 1, 1, 0, 1];
    const p = schroederPhases(m);
    expect(p[0]).toBe(0);
    expect(p[1]).toBeCloseTo(0, 12);
    expect(p[2]).toBeCloseTo(-2 * Math.PI * (2 / 3 - 1 / 3), 6);
    expect(p[4]).toBeCloseTo(-2 * Math.PI * ((4 * 2) / 3 - 3 / 3), 6);
    expect(schroederPhases([0, 0, 0]).every((v) => v === 0)).toBe(true);
  });
});

describe('minimizePeak', () => {
  it('returns a sine unchanged with gain 0', () => {
    const sine = makeShape('sine', n);
    const result = minimizePeak(sine);
    expect(result.frame).toBe(sine);
    expect(result.gain).toBe(0);
  });

  it('leaves a silent frame alone', () => {
    const silent = new Float32Array(n);
    expect(minimizePeak(silent)).toEqual({ frame: silent, gain: 0 });
  });

  it('lowers the crest of aligned harmonics at the same peak and levels', () => {
    const amps = new Float32Array(n / 2);
    for (let k = 1; k <= 30; k++) amps[k] = 1;
    const spiky = frameFromSpectrum(amps, new Float32Array(n / 2), n);
    const { frame, gain } = minimizePeak(spiky);
    expect(gain).toBeGreaterThan(6);
    expect(framePeak(frame)).toBeCloseTo(framePeak(spiky), 4);
    const ratio = frameMagnitudes(frame)[7] / frameMagnitudes(frame)[20];
    expect(ratio).toBeCloseTo(1, 3);
    expect(frameMagnitudes(frame)[1]).toBeCloseTo(Math.pow(10, gain / 20), 2);
  });
});

describe('phase tools on the targets', () => {
  function targets(): TableModel {
    const t = new TableModel();
    t.load('Test', [offset(), wave(n, 3, 0.4, -0.1), wave(n, 2, 0.3, 0.05)]);
    t.selectAll();
    return t;
  }

  it('"Align", "Randomize" and "Match phases" keep every frame’s mean, one undo step each', () => {
    const t = targets();
    const means = t.frames.map(frameMean);
    alignTargets(t);
    randomizeTargets(t, 123456);
    matchTargets(t);
    t.frames.forEach((f, i) => expect(frameMean(f)).toBeCloseTo(means[i], 5));
    let steps = 0;
    while (t.canUndo) {
      t.undo();
      steps++;
    }
    expect(steps).toBe(3);
  });

  it('"Align" starts every harmonic at phase 0', () => {
    const t = targets();
    alignTargets(t);
    const p = framePhases(t.frames[0]);
    for (const k of [1, 2, 5]) expect(Math.abs(p[k])).toBeLessThan(1e-3);
  });

  it('"Match phases" leaves the focused frame untouched and reports the others', () => {
    const t = targets();
    t.select(0);
    t.selectWith(2, { shiftKey: true });
    const focused = t.frames[0];
    expect(matchTargets(t)).toBe("Gave 2 frames this frame's phases");
    expect(t.frames[0]).toBe(focused);
    expect(framePhases(t.frames[2])[2]).toBeCloseTo(framePhases(focused)[2], 3);
  });

  it('"Minimize peak" on a sine says the peaks were already low', () => {
    const t = new TableModel();
    t.load('Test', [makeShape('sine', n)]);
    expect(minimizeTargets(t)).toBe('Peaks were already about as low as they go');
    const saw = new TableModel();
    saw.load('Test', [makeShape('saw', n)]);
    expect(minimizeTargets(saw)).toMatch(/^Peaks lowered: up to \d+\.\d dB louder at the same headroom$/);
  });
});
