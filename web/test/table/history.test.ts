// The undo history within its memory budget: the table's steps and its drafts'
// count together, the oldest steps go first, and the step limit still holds.
import { describe, expect, it } from 'vitest';
import type { DraftStore } from '$lib/table/drafts.svelte';
import { HistoryLedger, undoMemoryBudget } from '$lib/table/history';
import { TableModel, undoLimit, type TableSnapshot } from '$lib/table/tableModel.svelte';
import { tableWithDrafts as setup } from '../support/tables';

const MB = 1 << 20;
/** Generous: hundreds of megabytes of frames are made, on what may be a cold, busy machine. */
const TIMEOUT = 120_000;

/** A table of `count` new frames of `size` samples (zeros: only their buffers matter here). */
const newFrames = (count: number, size: number) => Array.from({ length: count }, () => new Float32Array(size));

/** Bytes of the distinct buffers the table's and the drafts' histories hold, counted afresh. */
function heldBytes(table: TableModel, drafts?: DraftStore): number {
  const buffers = new Set<ArrayBufferLike>();
  const add = (frames: readonly Float32Array[]) => frames.forEach((f) => buffers.add(f.buffer));
  const addSteps = (steps: readonly TableSnapshot[]) => steps.forEach((s) => add(s.frames));
  const state = table.capture();
  addSteps(state.undo);
  addSteps(state.redo);
  for (const { state: d } of drafts?.list ?? []) {
    add(d.frames);
    addSteps(d.undo);
    addSteps(d.redo);
  }
  let bytes = 0;
  for (const b of buffers) bytes += b.byteLength;
  return bytes;
}

describe('undo memory budget', () => {
  it('keeps whole-table steps of 1024 frames of 4096 samples within the budget, dropping the oldest', { timeout: TIMEOUT }, () => {
    const { table, drafts } = setup();
    table.load('Big', newFrames(1024, 4096));
    const tableBytes = 1024 * 4096 * 4;
    const steps: Float32Array[][] = [table.frames];
    for (let i = 1; i <= 100; i++) {
      table.apply(newFrames(1024, 4096));
      steps.push(table.frames);
      expect(heldBytes(table, drafts)).toBeLessThanOrEqual(undoMemoryBudget);
    }
    const kept = Math.floor(undoMemoryBudget / tableBytes);
    expect(kept).toBe(32);
    expect(table.capture().undo.length).toBe(kept);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBe(kept * tableBytes);
    // The newest steps are the ones kept, and undo walks back through them.
    for (let i = 99; i >= 100 - kept; i--) {
      table.undo();
      expect(table.frames).toBe(steps[i]);
    }
    expect(table.canUndo).toBe(false);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    table.redo();
    expect(table.frames).toBe(steps[100 - kept + 1]);
    expect(table.history.bytes).toBeLessThanOrEqual(undoMemoryBudget);
    // A new table over them: the draft keeps the replaced table and its newest steps.
    table.load('Next', newFrames(1024, 4096));
    const draft = drafts.list[0].state;
    expect(draft.undo.length + draft.redo.length).toBe(kept - 1);
    expect(draft.redo.at(-1)!.frames).toBe(steps[100 - kept + 2]);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBe(undoMemoryBudget);
  });

  it('still keeps the last 100 steps of one-frame edits on a 1024 × 4096 table', { timeout: TIMEOUT }, () => {
    const { table, drafts } = setup();
    table.load('Big', newFrames(1024, 4096));
    for (let i = 0; i <= undoLimit; i++) {
      const next = table.frames.slice();
      next[i % 1024] = new Float32Array(4096);
      table.apply(next);
    }
    expect(table.capture().undo.length).toBe(undoLimit);
    // The untouched frames are shared: one table and the hundred changed frames.
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBeLessThanOrEqual(16 * MB + undoLimit * 4096 * 4);
  });

  it('counts a replaced table’s history in the same budget and gives up the drafts’ steps first', { timeout: TIMEOUT }, () => {
    const { table, drafts } = setup();
    const size = 1024 * 4096 * 4;
    table.load('First', newFrames(1024, 4096));
    for (let i = 0; i < 20; i++) table.apply(newFrames(1024, 4096));
    table.load('Second', newFrames(1024, 4096));
    expect(drafts.list).toHaveLength(1);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBe(21 * size);
    for (let i = 0; i < 20; i++) table.apply(newFrames(1024, 4096));
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBeLessThanOrEqual(undoMemoryBudget);
    // The new table's twenty steps stay; the draft lost its oldest ones but keeps its table.
    expect(table.capture().undo.length).toBe(20);
    const draft = drafts.list[0].state;
    expect(draft.frames).toHaveLength(1024);
    expect(draft.undo.length).toBe(Math.floor(undoMemoryBudget / size) - 20 - 1);
    // Restoring the draft brings its steps back to the table; discarding it frees them.
    drafts.restore(drafts.list[0].id);
    expect(table.capture().undo.length).toBe(draft.undo.length);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    drafts.discard(drafts.list[0].id);
    expect(table.history.bytes).toBe(heldBytes(table, drafts));
    expect(table.history.bytes).toBe(draft.undo.length * size);
  });

  it('frees the history with a load where no drafts are kept', () => {
    const { table, drafts } = setup(false);
    table.load('First', newFrames(64, 256));
    for (let i = 0; i < 5; i++) table.apply(newFrames(64, 256));
    table.undo();
    expect(table.history.bytes).toBe(5 * 64 * 256 * 4);
    table.load('Second', newFrames(64, 256));
    expect(table.history.bytes).toBe(0);
    expect(heldBytes(table, drafts)).toBe(0);
  });

  it('keeps the newest step even when it alone is over the budget', () => {
    const table = new TableModel(new HistoryLedger(1000));
    table.load('Small', newFrames(4, 256));
    table.apply(newFrames(4, 256));
    table.apply(newFrames(4, 256));
    expect(table.capture().undo.length).toBe(1);
    table.undo();
    expect(table.canUndo).toBe(false);
    expect(table.canRedo).toBe(true);
  });
});
