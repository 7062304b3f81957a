import { beforeAll, describe, expect, it } from 'vitest';
import { interpolateAt } from '$lib/lumencore';
import { TableModel } from '$lib/table/tableModel.svelte';
import { SpanStore } from '$lib/spans/spanStore.svelte';
import { transitionCurve, spanPositions, type SpanTransition } from '$lib/spans/transition';
import { chipText, fillButtonText, popoverNote } from '$lib/spans/texts';
import { curveDots, draggedAmount, graphPoint, popoverLeft } from '$lib/spans/curveGraph';
import { loadLibrary, marks, wave } from '../support/tables';

beforeAll(loadLibrary);

const t = (curve: SpanTransition['curve'], amount = 0.6): SpanTransition => ({ style: 'spectral', curve, amount });

describe('timing curves', () => {
  it.each([
    [t('linear'), 0.3, 0.3],
    [t('in'), 0.5, 0.5 ** 2.8],
    [t('out'), 0.5, 1 - 0.5 ** 2.8],
    [t('s'), 0.25, 0.5 * 0.5 ** 2.8],
    [t('s'), 0.5, 0.5],
    [t('s'), 0.75, 1 - 0.5 * 0.5 ** 2.8],
    [t('in', 0), 0.4, 0.4],
    [t('in', 1), 0.5, 0.0625],
    [t('in', 7), 0.5, 0.0625],
    [t('out', -1), 0.2, 0.2],
  ])('%o at %f is %f', (transition, at, value) => {
    expect(transitionCurve(transition, at)).toBeCloseTo(value, 12);
  });

  it('starts at 0 and ends at 1 for every curve', () => {
    for (const curve of ['linear', 'in', 'out', 's'] as const) {
      expect(transitionCurve(t(curve), 0)).toBe(0);
      expect(transitionCurve(t(curve), 1)).toBe(1);
    }
  });

  it('places the frames between at k ÷ (r + 1)', () => {
    expect([...spanPositions(t('linear'), 3)]).toEqual([0.25, 0.5, 0.75]);
    expect(spanPositions(t('in'), 1)[0]).toBeCloseTo(0.5 ** 2.8, 6);
  });
});

/** A row of `count` distinct waves with keyframes at `keyed`. */
function row(count: number, keyed: number[]) {
  const table = new TableModel();
  table.load(
    'Spans',
    Array.from({ length: count }, (_, i) => wave(64, 1 + (i % 4), 0.5 + 0.05 * i)),
    marks(count, keyed),
  );
  return { table, spans: new SpanStore(table) };
}

const pairs = (store: SpanStore) => store.spans.map((s) => [s.a, s.b, s.state]);

describe('span states', () => {
  it('lists gaps of at least one frame between consecutive keyframes; a grid has none', () => {
    const { table, spans } = row(10, [0, 1, 4, 8]);
    expect(pairs(spans)).toEqual([
      [1, 4, 'empty'],
      [4, 8, 'empty'],
    ]);
    table.load('Grid', table.frames, marks(10, [0, 4, 9]), 2);
    expect(spans.spans).toEqual([]);
    expect(spans.fill(0, 4)).toBeNull();
    expect(table.canUndo).toBe(false);
  });

  it('fills a span as one undo step; undo makes it empty again', () => {
    const { table, spans } = row(10, [1, 4, 8]);
    const a = table.frames[1];
    const b = table.frames[4];
    expect(spans.fill(1, 4)).toBeNull();
    expect(pairs(spans)[0]).toEqual([1, 4, 'filled']);
    const expected = interpolateAt(a, b, Float32Array.from([1 / 3, 2 / 3]), true);
    expect([...table.frames[2], ...table.frames[3]]).toEqual([...expected]);
    expect(table.frames[1]).toBe(a);
    expect(chipText(1, 4, 'filled', spans.spans[0].transition).text).toBe('Spectral · Even');
    table.undo();
    expect(pairs(spans)[0]).toEqual([1, 4, 'empty']);
    expect(chipText(1, 4, spans.spans[0].state, spans.spans[0].transition)).toMatchObject({ text: 'Fill', plus: true });
    table.redo();
    expect(spans.stateOf(1, 4)).toBe('filled');
  });

  it('is edited when one of three frames between is redrawn, stale when a keyframe changes', () => {
    const { table, spans } = row(8, [0, 4, 7]);
    spans.fill(0, 4);
    const edited = table.frames.slice();
    edited[2] = new Float32Array(64);
    table.apply(edited);
    expect(spans.stateOf(0, 4)).toBe('edited');
    table.undo();
    expect(spans.stateOf(0, 4)).toBe('filled');
    const rekeyed = table.frames.slice();
    rekeyed[4] = wave(64, 7);
    table.apply(rekeyed);
    expect(spans.stateOf(0, 4)).toBe('stale');
    expect(chipText(0, 4, 'stale', spans.get(0, 4))).toEqual({
      text: 'Refill',
      plus: false,
      title: 'A keyframe changed: refill frames 1 to 5',
    });
    spans.fill(0, 4);
    expect(spans.stateOf(0, 4)).toBe('filled');
  });

  it('gives a span without a transition of its own the last one set', () => {
    const { table, spans } = row(10, [1, 4, 8]);
    spans.set(4, 8, { style: 'crossfade', curve: 's' });
    expect(spans.last).toMatchObject({ style: 'crossfade', curve: 's' });
    expect(spans.get(1, 4)).toMatchObject({ style: 'crossfade', curve: 's' });
    const a = table.frames[1];
    const b = table.frames[4];
    spans.fill(1, 4);
    const expected = interpolateAt(a, b, spanPositions(t('s'), 2), false);
    expect([...table.frames[2], ...table.frames[3]]).toEqual([...expected]);
    // filling pinned it: a later change of the last transition leaves it
    spans.set(4, 8, { style: 'spectral', curve: 'in' });
    expect(spans.get(1, 4)).toMatchObject({ style: 'crossfade', curve: 's' });
  });

  it('fills a single frame between at the curve’s middle', () => {
    const { table, spans } = row(5, [0, 2]);
    spans.set(0, 2, { curve: 'in' });
    const expected = interpolateAt(table.frames[0], table.frames[2], Float32Array.from([0.5 ** 2.8]), true);
    expect([...table.frames[1]]).toEqual([...expected]);
  });

  it('fills every span in one undo step, each with its own transition', () => {
    const { table, spans } = row(12, [0, 3, 7, 11]);
    spans.preview(3, 7, { style: 'crossfade' });
    table.undo();
    const before = table.frames;
    spans.settings = new Map([['0-3', t('out')]]);
    expect(spans.fillAll()).toBeNull();
    expect(pairs(spans).map((p) => p[2])).toEqual(['filled', 'filled', 'filled']);
    expect(spans.get(0, 3).curve).toBe('out');
    table.undo();
    expect(table.frames).toBe(before);
    expect(pairs(spans).map((p) => p[2])).toEqual(['empty', 'empty', 'empty']);
    expect(new SpanStore(new TableModel()).fillAll()).toBeNull();
  });

  it('previews live inside one undo step and records the fill', () => {
    const { table, spans } = row(6, [0, 5]);
    table.begin();
    spans.preview(0, 5, { curve: 'out', amount: 0.2 });
    spans.preview(0, 5, { amount: 0.9 });
    expect(table.canUndo).toBe(false);
    table.end();
    expect(table.canUndo).toBe(true);
    expect(spans.stateOf(0, 5)).toBe('filled');
    expect(spans.get(0, 5)).toEqual({ style: 'spectral', curve: 'out', amount: 0.9 });
    table.undo();
    expect(spans.stateOf(0, 5)).toBe('empty');
  });
});

describe('chip and popover texts', () => {
  it.each([
    ['empty', 'Fill', 'Fill frames 3 to 7 by morphing between the keyframes', 'Not filled yet.', 'Fill'],
    ['stale', 'Refill', 'A keyframe changed: refill frames 3 to 7', 'A keyframe has changed since this was filled.', 'Refill'],
    [
      'edited',
      'Edited',
      'Frames between frames 3 to 7 were edited by hand · click for the transition',
      'Frames in between were edited by hand. Refilling replaces them.',
      'Refill',
    ],
    ['filled', 'Crossfade · Ease out', 'Transition between frames 3 to 7 · click to change its timing and style', null, null],
  ] as const)('%s', (state, text, title, note, button) => {
    const chip = chipText(2, 6, state, { style: 'crossfade', curve: 'out', amount: 0.5 });
    expect([chip.text, chip.title]).toEqual([text, title]);
    expect(popoverNote(state)?.text ?? null).toBe(note);
    expect(fillButtonText(state)).toBe(button);
  });

  it('draws the curve graph and bends by dragging', () => {
    expect(graphPoint(0, 0)).toEqual([8, 76]);
    expect(graphPoint(1, 1)).toEqual([188, 8]);
    const dots = curveDots(t('linear'), 3);
    expect(dots.map((d) => d.r)).toEqual([3.5, 2.5, 2.5, 2.5, 3.5]);
    expect(dots[2]).toMatchObject({ x: 98, y: 42 });
    expect(curveDots(t('linear'), 41)[1].r).toBe(1.5);
    expect(draggedAmount('out', 0.5, 40)).toBe(1);
    expect(draggedAmount('in', 0.5, 40)).toBe(0);
    expect(draggedAmount('s', 0.5, -8)).toBeCloseTo(0.6, 12);
    expect(popoverLeft(100, 1000)).toBe(8);
    expect(popoverLeft(500, 1000)).toBe(380);
    expect(popoverLeft(990, 1000)).toBe(752);
  });
});
