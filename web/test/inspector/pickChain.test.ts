import { beforeAll, describe, expect, it } from 'vitest';
import { PickChain, tableShape } from '$lib/inspector/pickChain';
import { pickerNote, volumeWarning, type RememberedShape } from '$lib/inspector/sizePicker';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames, loadLibrary, marks, wave } from '../support/tables';

beforeAll(loadLibrary);

const busy = <T>(_label: string, fn: () => T | Promise<T>) => Promise.resolve().then(fn);

function row(count = 64, size = 16): TableModel {
  const table = new TableModel();
  table.load(
    'Row',
    Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 5), 1 - i / (2 * count))),
  );
  return table;
}

function undoDepth(table: TableModel): number {
  let depth = 0;
  while (table.canUndo) {
    table.undo();
    depth++;
  }
  return depth;
}

describe('the size picker’s pick chain', () => {
  it('8 × 8 then 4 × 4 from a 64-frame row leaves one undo step back to the row', async () => {
    const table = row();
    const original = table.frames;
    const labels: string[] = [];
    const chain = new PickChain(
      table,
      (label, fn) => (labels.push(label), busy(label, fn)),
      () => {},
    );
    chain.open();
    await chain.pick({ cols: 8, rows: 8, layers: 1 }, true);
    expect(tableShape(table)).toEqual({ cols: 8, rows: 8, layers: 1 });
    await chain.pick({ cols: 4, rows: 4, layers: 1 }, true);
    expect(tableShape(table)).toEqual({ cols: 4, rows: 4, layers: 1 });
    expect(labels).toEqual(['Resizing to 8 × 8…', 'Resizing to 4 × 4…']);
    table.undo();
    expect(tableShape(table)).toEqual({ cols: 64, rows: 1, layers: 1 });
    expect(table.frames).toBe(original);
    expect(table.canUndo).toBe(false);
  });

  it('picks run one after another in order, even when made at once', async () => {
    const table = row();
    const chain = new PickChain(table, busy, () => {});
    chain.open();
    void chain.pick({ cols: 8, rows: 8, layers: 1 }, true);
    void chain.pick({ cols: 16, rows: 4, layers: 1 }, true);
    await chain.pick({ cols: 4, rows: 4, layers: 4 }, true);
    expect(tableShape(table)).toEqual({ cols: 4, rows: 4, layers: 4 });
    expect(undoDepth(table)).toBe(1);
  });

  it('an edit between picks is kept: the next pick starts from the edited table', async () => {
    const table = row();
    const chain = new PickChain(table, busy, () => {});
    chain.open();
    // A re-wrap (same count): the pick leaves a fresh frame list, so edits that keep it are told apart.
    await chain.pick({ cols: 8, rows: 8, layers: 1 }, true);
    table.toggleKey(5);
    await chain.pick({ cols: 16, rows: 4, layers: 1 }, true);
    expect(tableShape(table)).toEqual({ cols: 16, rows: 4, layers: 1 });
    table.undo();
    expect(tableShape(table)).toEqual({ cols: 8, rows: 8, layers: 1 });
    expect(table.keys[5]).toBe(true);

    const edited = row();
    const second = new PickChain(edited, busy, () => {});
    second.open();
    await second.pick({ cols: 8, rows: 8, layers: 1 }, true);
    edited.transformFrame((f) => f.map((v) => -v));
    await second.pick({ cols: 32, rows: 2, layers: 1 }, true);
    expect(undoDepth(edited)).toBe(3);
  });

  it('picking the current size does nothing; cancel restores the opening shape, and without a pick changes nothing', async () => {
    const table = row();
    const chain = new PickChain(table, busy, () => {});
    chain.open();
    await chain.pick({ cols: 64, rows: 1, layers: 1 }, true);
    expect(table.canUndo).toBe(false);
    await chain.cancel();
    expect(table.canUndo).toBe(false);
    await chain.pick({ cols: 2, rows: 2, layers: 2 }, false);
    await chain.pick({ cols: 3, rows: 3, layers: 1 }, false);
    await chain.cancel();
    expect(tableShape(table)).toEqual({ cols: 64, rows: 1, layers: 1 });
    expect(table.canUndo).toBe(false);
  });

  it('a failed pick is toasted and leaves the table as it was', async () => {
    const table = row();
    const toasts: string[] = [];
    const chain = new PickChain(table, busy, (t) => toasts.push(t));
    chain.open();
    await chain.pick({ cols: 0, rows: 2, layers: 1 }, true);
    expect(toasts).toEqual(['A table needs at least one frame.']);
    expect(table.canUndo).toBe(false);
  });

  it('a 16 × 16 × 16 volume warns that Veldra plays up to 1024 frames', async () => {
    const table = new TableModel();
    table.load('Grid', constantFrames(64, 8), marks(64, [0, 63]), 8);
    const chain = new PickChain(table, busy, () => {});
    chain.open();
    await chain.pick({ cols: 16, rows: 16, layers: 16 }, true);
    expect(table.frameCount).toBe(4096);
    expect(volumeWarning(tableShape(table))).toBe('Veldra plays volumes of up to 1024 frames; this one has 4096.');
    expect(volumeWarning({ cols: 16, rows: 16, layers: 4 })).toBeNull();
    expect(volumeWarning({ cols: 64, rows: 32, layers: 1 })).toBeNull();
  });
});

describe('the size picker’s note', () => {
  const from = (cols: number, rows: number, layers: number, keyed = false): RememberedShape => ({ cols, rows, layers, keyed });
  it.each([
    [from(64, 1, 1), { cols: 64, rows: 1, layers: 1 }, 'Pick a size; the table changes right away.'],
    [from(8, 8, 1), { cols: 64, rows: 1, layers: 1 }, 'Rows and layers joined end to end. Nothing recalculated.'],
    [from(64, 1, 1), { cols: 4, rows: 4, layers: 4 }, 'Frames rewrapped in order. Nothing recalculated.'],
    [from(64, 1, 1, true), { cols: 128, rows: 1, layers: 1 }, 'Keyframes spread over 128 and the gaps morphed (spectral).'],
    [from(64, 1, 1), { cols: 4, rows: 4, layers: 1 }, 'Frames spread over 16 and the gaps morphed (spectral).'],
    [from(8, 8, 1), { cols: 4, rows: 4, layers: 1 }, 'Each layer resized as a grid (spectral).'],
    [from(8, 8, 2), { cols: 4, rows: 4, layers: 4 }, 'Each layer resized as a grid, then new layers morphed between the old (spectral).'],
    [from(8, 8, 4), { cols: 8, rows: 8, layers: 2 }, 'Layers resampled (spectral).'],
  ])('%o → %o: %s', (remembered, now, text) => {
    expect(pickerNote(remembered, now, true)).toBe(text);
  });

  it('names the crossfade style', () => {
    expect(pickerNote(from(8, 8, 1), { cols: 8, rows: 8, layers: 2 }, false)).toBe('New layers morphed between the old (crossfade).');
  });
});
