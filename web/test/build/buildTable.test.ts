import { beforeAll, describe, expect, it } from 'vitest';
import { amountText, attrBasic, attrNone, axisAttribute, buildAttributes } from '$lib/build/attributes';
import { basicAt, basicPosition, buildTable, noSeedFrame } from '$lib/build/buildTable';
import { defaultBuildSettings, presetByName, presetSettings, type BuildSettings } from '$lib/build/settings';
import { basicShapes, makeShape } from '$lib/build/shapes';
import { blendFrames, propagate } from '$lib/lumencore';
import { splitFrames } from '$lib/table/frames';
import { concat, loadLibrary } from '../support/tables';

beforeAll(loadLibrary);

const n = 256;
const settings = (over: Partial<BuildSettings>): BuildSettings => ({ ...defaultBuildSettings(), ...over });

/** What a cell of a normalised build holds: the frame without its mean, scaled to peak 1. */
function normalised(frame: Float32Array): Float32Array {
  let sum = -0;
  for (const v of frame) sum += v;
  const mean = sum / frame.length;
  const out = frame.map((v) => v - mean);
  const peak = out.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  return out.map((v) => v / peak);
}

function expectClose(a: Float32Array, b: Float32Array, digits = 4) {
  expect(a.length).toBe(b.length);
  let worst = 0;
  for (let i = 0; i < a.length; i++) worst = Math.max(worst, Math.abs(a[i] - b[i]));
  expect(worst).toBeLessThan(10 ** -digits);
}

describe('attributes', () => {
  it('are the sixteen transforms in number order with their wording, plus None and Basic waveforms', () => {
    expect(buildAttributes).toHaveLength(16);
    expect(buildAttributes[1]).toEqual({ label: 'Filter (LP ↔ HP)', neg: 'low-pass', pos: 'high-pass' });
    expect(buildAttributes[15]).toEqual({ label: 'Comb', neg: 'comb (every 3rd)', pos: 'comb (every 6th)' });
    expect(axisAttribute(attrNone).neg).toBe('no change');
    expect(axisAttribute(attrBasic)).toEqual({ label: 'Basic waveforms', neg: 'pulse → sine', pos: 'sine → pulse' });
    expect(amountText(4, -0.456)).toBe('triangle fold 46%');
    expect(amountText(10, 1)).toBe('low-pass 100%');
  });
});

describe('buildTable', () => {
  it('refuses a focused-frame seed when there is no focused frame', () => {
    expect(() => buildTable(settings({ seed: 'selected' }), undefined, n)).toThrow(noSeedFrame);
    expect(() => buildTable(settings({ seed: 'selected' }), null, n)).toThrow('Select a frame to use as the seed.');
  });

  it('sweeps with the library and cuts the result into frames; axes that do not count apply nothing', () => {
    const seed = makeShape('saw', n);
    const s = settings({ seed: 'selected', dims: 1, cols: 16, xAttr: 1, xRange: -1, centered: false, yAttr: 0, zAttr: 5 });
    const built = buildTable(s, seed, n);
    expect(built.rows).toBe(1);
    expect(built.layers).toBe(1);
    const direct = splitFrames(propagate(seed, 16, 1, 1, 1, -1, attrNone, 0.8, attrNone, 0.9, false, true, 1), n);
    expect(built.frames.map((f) => Array.from(f))).toEqual(direct.map((f) => Array.from(f)));
  });

  it('makes a shape seed at the table frame size, and passes the noise seed as an unsigned number', () => {
    const s = settings({ seed: 'square', dims: 2, cols: 3, rows: 2, xAttr: 9, xRange: 1, yAttr: attrNone, noiseSeed: 4242 });
    const built = buildTable(s, undefined, 512);
    expect(built.frames).toHaveLength(6);
    expect(built.frames.every((f) => f.length === 512)).toBe(true);
    const direct = splitFrames(propagate(makeShape('square', 512), 3, 2, 1, 9, 1, attrNone, 0.8, attrNone, 0.9, true, true, 4242), 512);
    expectClose(built.frames[5], direct[5], 6);
  });

  it('"Waveform grid" runs sine → pulse across the columns at range 1 and pulse → sine at −1', () => {
    const preset = presetSettings(presetByName('Waveform grid')!);
    const shapes = basicShapes.map((shape) => makeShape(shape, n));
    const forward = buildTable(preset, undefined, n);
    expect(forward.frames).toHaveLength(64);
    expect(forward.rows).toBe(8);
    // Row 0 has no fold (the seed sits at the start), so its cells are the waveforms themselves.
    expectClose(forward.frames[0], normalised(shapes[0]));
    expectClose(forward.frames[7], normalised(shapes[4]));
    // Column 3: position 3/7 along the shapes, between the triangle and the saw.
    const f = (3 / 7) * 4 - 1;
    const between = blendFrames(concat(shapes[1], shapes[2]), n, Float32Array.of(1 - f, f), true);
    expectClose(forward.frames[3], normalised(between));
    // Lower rows fold the waveform of their column.
    expect(Array.from(forward.frames[8 * 7])).not.toEqual(Array.from(forward.frames[0]));

    const backward = buildTable({ ...preset, xRange: -1 }, undefined, n);
    expectClose(backward.frames[0], normalised(shapes[4]));
    expectClose(backward.frames[7], normalised(shapes[0]));
  });

  it('a basic-waveform axis fills its slices in layer, row, column order', () => {
    // Y runs through the waveforms; X and Z apply nothing, so every cell of a row is the row's waveform.
    const s = settings({ dims: 3, cols: 3, rows: 5, layers: 2, centered: false, xAttr: attrNone, yAttr: attrBasic, yRange: 1, zAttr: attrNone });
    const built = buildTable(s, undefined, n);
    expect(built.frames).toHaveLength(30);
    expect(built.layers).toBe(2);
    const shapes = basicShapes.map((shape) => normalised(makeShape(shape, n)));
    for (let l = 0; l < 2; l++)
      for (let r = 0; r < 5; r++) for (let c = 0; c < 3; c++) expectClose(built.frames[(l * 5 + r) * 3 + c], shapes[r]);
  });

  it('a second basic-waveform axis applies nothing', () => {
    const s = settings({ dims: 2, cols: 5, rows: 2, centered: false, xAttr: attrBasic, xRange: 1, yAttr: attrBasic, yRange: -1 });
    const built = buildTable(s, undefined, n);
    expectClose(built.frames[5], built.frames[0]);
    expectClose(built.frames[9], built.frames[4]);
  });

  it('basic positions and blends', () => {
    expect(basicPosition(0, 1, 1)).toBe(0);
    expect(basicPosition(3, 4, 0.5)).toBe(0.5);
    expect(basicPosition(1, 3, -1)).toBe(0.5);
    const shapes = basicShapes.map((shape) => makeShape(shape, 64));
    expect(basicAt(shapes, 0.5)).toBe(shapes[2]);
    expect(basicAt(shapes, 1.7)).toBe(shapes[4]);
    expect(basicAt(shapes, -1)).toBe(shapes[0]);
    expect(basicAt(shapes, 0.6)).not.toBe(shapes[2]);
  });
});
