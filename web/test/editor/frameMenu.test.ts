// The frame menu on rows, grids and volumes, and the page's frame clipboard.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameMagnitudes } from '$lib/lumencore';
import { frameClipboard } from '$lib/editor/clipboard.svelte';
import { frameMenuItems } from '$lib/editor/frameMenu';
import type { MenuItem } from '$lib/ui/contextMenu.svelte';
import { makeShape } from '$lib/editor/shapes';
import { tableStore, type TableModel } from '$lib/table';
import { loadLibrary, wave } from '../support/tables';
import { undoSteps } from './support';

beforeAll(loadLibrary);

const labels = (items: MenuItem[]) => items.map((i) => ('label' in i ? i.label : 'heading' in i ? `# ${i.heading}` : '—'));
const item = (items: MenuItem[], label: string) => {
  const found = items.find((i) => 'label' in i && i.label === label);
  if (!found || !('label' in found)) throw new Error(`no item ${label}`);
  return found;
};

/** The page's table, loaded afresh, with an empty clipboard. */
function table(count: number, size = 64, rows = 1, layers = 1): TableModel {
  const t = tableStore;
  frameClipboard.frame = null;
  t.load(
    'Test',
    Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 3), 0.5, i / 100)),
    undefined,
    rows,
    layers,
  );
  return t;
}

describe('frameMenuItems', () => {
  it('on a row offers the keyframe mark, clipboard, shapes, edits and row edits', () => {
    const t = table(3);
    expect(labels(frameMenuItems(1))).toEqual([
      'Set as keyframe',
      '—',
      'Copy wave',
      'Paste wave',
      '—',
      '# Shape',
      'Sine',
      'Triangle',
      'Saw',
      'Square',
      'Pulse',
      '—',
      'Invert',
      'Reverse',
      'Normalize',
      'Remove DC',
      'Clear',
      '—',
      'Duplicate frame',
      'Delete frame',
    ]);
    expect(t.selected).toBe(1); // not a target before: selected first
    expect(item(frameMenuItems(1), 'Paste wave').disabled).toBe(true);
    expect(item((table(1), frameMenuItems(0)), 'Delete frame').disabled).toBe(true);
  });

  it('on a volume offers line selection instead of row edits, and counts the targets', () => {
    const t = table(8, 64, 2, 2);
    t.selectAll();
    const items = frameMenuItems(5);
    expect(labels(items).slice(-4)).toEqual(['—', 'Select row', 'Select column', 'Select layer']);
    expect(labels(items)).toContain('# Shape (8 frames)');
    expect(labels(items)).toContain('Paste into 8 frames');
    expect(t.selection.size).toBe(8); // frame 5 was already a target
    item((table(8, 64, 2, 2), frameMenuItems(5)), 'Select layer').action();
  });

  it('selects the clicked frame’s row on a grid', () => {
    const t = table(6, 64, 2);
    item(frameMenuItems(4), 'Select row').action();
    expect(t.targets).toEqual([3, 4, 5]);
  });

  it('edits every target as one undo step', () => {
    const t = table(4);
    t.select(1);
    t.selectWith(3, { shiftKey: true });
    const before = t.frames;
    item(frameMenuItems(2), 'Invert').action();
    expect(t.frames[0]).toBe(before[0]);
    for (const i of [1, 2, 3]) expect(Array.from(t.frames[i])).toEqual(Array.from(before[i]).map((v) => -v));
    expect(undoSteps(t)).toBe(1);
    item(frameMenuItems(2), 'Square').action();
    expect(t.frames[1]).toEqual(makeShape('square', 64));
    expect(t.frames[1]).not.toBe(t.frames[2]);
    item(frameMenuItems(2), 'Remove DC').action();
    item(frameMenuItems(2), 'Reverse').action();
    item(frameMenuItems(2), 'Clear').action();
    expect(t.frames[3].every((v) => v === 0)).toBe(true);
    expect(undoSteps(t)).toBe(5);
  });

  it('normalises to peak 1 and removes the mean', () => {
    const t = table(1);
    item(frameMenuItems(0), 'Normalize').action();
    expect(Math.max(...t.frames[0].map(Math.abs))).toBeCloseTo(1, 6);
    item(frameMenuItems(0), 'Remove DC').action();
    expect(Math.abs(t.frames[0].reduce((s, v) => s + v, 0))).toBeLessThan(1e-4);
  });

  it('toggles the keyframe mark', () => {
    const t = table(2);
    item(frameMenuItems(1), 'Set as keyframe').action();
    expect(t.keys).toEqual([false, true]);
    expect(labels(frameMenuItems(1))[0]).toBe('Remove keyframe');
  });
});

describe('copy and paste', () => {
  it('copies one frame and pastes copies of it into every target', () => {
    const t = table(3);
    item(frameMenuItems(0), 'Copy wave').action();
    const copied = t.frames[0].slice();
    t.select(1);
    t.selectWith(2, { ctrlKey: true });
    item(frameMenuItems(1), 'Paste into 2 frames').action();
    expect(t.frames[1]).toEqual(copied);
    expect(t.frames[2]).toEqual(copied);
    expect(t.frames[1]).not.toBe(t.frames[2]);
    expect(undoSteps(t)).toBe(1);
  });

  it('resamples a 256-sample wave spectrally into a 2048-sample table', () => {
    const t = table(1, 2048);
    frameClipboard.copy(makeShape('saw', 256));
    item(frameMenuItems(0), 'Paste wave').action();
    const pasted = t.frames[0];
    expect(pasted).toHaveLength(2048);
    const m = frameMagnitudes(pasted);
    const source = frameMagnitudes(makeShape('saw', 256));
    for (const k of [1, 2, 10, 100]) expect(m[k]).toBeCloseTo(source[k], 4);
    expect(m[200]).toBeLessThan(1e-4); // nothing above the short wave's harmonics
  });
});
