import { beforeAll, describe, expect, it } from 'vitest';
import { amountText, attrBasic, attrNone, axisAttribute, buildAttributes } from '$lib/build/attributes';
import { axisAmount, basicAt, basicPosition, buildTable, buildTableSteps, noSeedFrame } from '$lib/build/buildTable';
import { axisSettings, builtShape, defaultBuildSettings, presetByName, presetSettings, type BuildSettings } from '$lib/build/settings';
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
    const s = settings({
      dims: 3,
      cols: 3,
      rows: 5,
      layers: 2,
      centered: false,
      xAttr: attrNone,
      yAttr: attrBasic,
      yRange: 1,
      zAttr: attrNone,
    });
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

/** The whole table from one call of the library's `propagate`: what every stepped build must equal. */
function wholeGrid(s: BuildSettings, seed: Float32Array): Float32Array[] {
  const { cols, rows, layers } = builtShape(s);
  const [x, y, z] = axisSettings(s);
  const flat = propagate(
    seed,
    cols,
    rows,
    layers,
    x.attr,
    x.range,
    y.attr,
    y.range,
    z.attr,
    z.range,
    s.centered,
    s.normalize,
    s.noiseSeed >>> 0,
  );
  return splitFrames(flat, seed.length);
}

const bits = (frames: readonly Float32Array[]) => frames.map((f) => Array.from(new Uint32Array(f.buffer, f.byteOffset, f.length)));

describe('the build one library call at a time', () => {
  const saw = () => makeShape('saw', n);
  const cases: [string, Partial<BuildSettings>][] = [
    ...buildAttributes.map((_, attr): [string, Partial<BuildSettings>] => [
      `attribute ${attr} along a row, from the start`,
      { dims: 1, cols: 7, xAttr: attr, xRange: attr % 2 ? -0.9 : 0.73, centered: false },
    ]),
    [
      'a centred grid, not normalised',
      { dims: 2, cols: 5, rows: 3, xAttr: 4, xRange: 0.8, yAttr: 5, yRange: -0.6, centered: true, normalize: false },
    ],
    [
      'a volume with noise on Z',
      { dims: 3, cols: 3, rows: 2, layers: 4, xAttr: 0, xRange: 0.3, yAttr: 12, yRange: 0.9, zAttr: 9, zRange: 0.7, noiseSeed: 987654 },
    ],
    ['an axis applying nothing, normalised', { dims: 2, cols: 4, rows: 2, xAttr: attrNone, yAttr: 6, yRange: 1, centered: false }],
    ['no axis applying anything, not normalised', { dims: 2, cols: 2, rows: 2, xAttr: attrNone, yAttr: attrNone, normalize: false }],
    ['odd ranges and a single column', { dims: 2, cols: 1, rows: 9, xAttr: 3, xRange: 0.5, yAttr: 15, yRange: 0.3333, centered: true }],
  ];

  it.each(cases)('%s is bit for bit the whole-grid sweep', (_, over) => {
    const s = settings({ seed: 'selected', ...over });
    const seed = saw();
    expect(bits(buildTable(s, seed, n).frames)).toEqual(bits(wholeGrid(s, seed)));
  });

  it('works out each amount in single precision as the library does', () => {
    // The library's amounts at step j: range × j/(count − 1), or range × (2 j/(count − 1) − 1) when centered.
    const s = settings({ seed: 'selected', dims: 1, cols: 11, xAttr: 0, xRange: 0.7, centered: true, normalize: false });
    const seed = saw();
    expect(bits(buildTable(s, seed, n).frames)).toEqual(bits(wholeGrid(s, seed)));
    expect(axisAmount(0.7, 0, 1, true)).toBe(0);
    expect(axisAmount(0.7, 10, 11, true)).toBe(Math.fround(0.7));
    expect(axisAmount(-1, 3, 7, false)).toBe(Math.fround(-Math.fround(3 / 6)));
    expect(axisAmount(0.7, 5, 11, true)).toBe(0);
  });

  it('gives a new frame for every cell and spreads the work over steps', () => {
    const s = settings({ seed: 'selected', dims: 2, cols: 4, rows: 3, xAttr: attrNone, yAttr: attrNone, normalize: false });
    const seed = saw();
    const frames = buildTable(s, seed, n).frames;
    expect(new Set([seed, ...frames]).size).toBe(13);
    const steps = buildTableSteps(settings({ seed: 'selected', dims: 2, cols: 4, rows: 3, xAttr: 1, yAttr: 2 }), seed, n);
    let count = 0;
    while (!steps.next().done) count++;
    // One per layer, one per row, one per cell.
    expect(count).toBe(1 + 3 + 12);
  });

  it('a basic-waveform axis is bit for bit the sweeps of its steps', () => {
    const preset = presetSettings(presetByName('Waveform grid')!);
    const built = buildTable(preset, undefined, n);
    const shapes = basicShapes.map((shape) => makeShape(shape, n));
    for (let c = 0; c < 8; c++) {
      const column = wholeGrid({ ...preset, dims: 2, cols: 1, xAttr: attrNone }, basicAt(shapes, basicPosition(c, 8, 1)));
      expect(bits(built.frames.filter((_, i) => i % 8 === c))).toEqual(bits(column));
    }
  });
});
