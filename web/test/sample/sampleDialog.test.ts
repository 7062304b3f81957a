// The Sample dialog's state: analysis once per frame, targets, the cell heard in a preview.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { init } from '$lib/lumencore';
import { SampleDialogState } from '$lib/sample/sampleDialog.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { rate, saw } from './signals';

beforeAll(async () => {
  await init();
});
// Without animation frames (as here) a frame comes every 16 ms.
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => vi.useRealTimers());
const tick = () => vi.advanceTimersByTime(16);

const tone = () => new SampleDialogState({ name: 'Tone', sampleRate: rate, samples: saw(3 * rate, 220) }, 2048);

describe('SampleDialogState', () => {
  it('the Sample dialog analyses once per frame while a slider moves', () => {
    const state = tone();
    expect(state.runs).toBe(1); // on opening
    state.request(); // an effect's first run only starts following
    expect(vi.getTimerCount()).toBe(0);
    state.settings.dims = 2;
    state.settings.axes[1] = { role: 'drive', count: 8 };
    for (const v of [0.2, 0.3, 0.4, 0.5, 0.55]) {
      state.settings.mostDrive = v;
      state.request();
    }
    expect(state.runs).toBe(1);
    tick();
    expect(state.runs).toBe(2);
    state.flush(); // the rest of the 512 frames
    expect(state.runs).toBe(2);
    expect([state.analysis.result.cols, state.analysis.result.rows]).toEqual([64, 8]);
    state.close();
  });

  it('creates the table, or inserts after the selected frame', () => {
    const state = tone();
    const table = new TableModel();
    table.load('Old', constantFrames(4, 2048));
    table.select(1);
    state.setTarget('insert', table);
    state.request();
    state.settings.frameSize = 1024; // locked while inserting: the table's size is used
    state.setTarget('insert', table);
    state.flush();
    expect(state.create(table)).toBe(true);
    expect([table.frameCount, table.selected, table.canUndo, table.name]).toEqual([68, 2, true, 'Old']);
    expect(table.frames[2]).toHaveLength(2048);

    const grid = new TableModel();
    grid.load('Grid', constantFrames(4, 2048), undefined, 2);
    expect(state.canInsert(grid)).toBe(false);
    state.setTarget('replace', grid);
    state.create(grid);
    expect([grid.name, grid.frameCount, grid.rows, grid.canUndo]).toEqual(['Tone', 64, 1, false]);
    state.close();
  });

  it('knows the cell and snapshot a preview is playing', () => {
    const state = tone();
    state.settings.dims = 2;
    state.settings.axes[0] = { role: 'time', count: 16 };
    state.settings.axes[1] = { role: 'brightness', count: 4 };
    state.request();
    state.request();
    state.flush();
    expect(state.heard({ x: 0.5, y: 1 })).toEqual({ cell: 3 * 16 + 8, marker: 8 });
    expect(state.heard({ x: 0, y: 0 })).toEqual({ cell: 0, marker: 0 });
    expect(state.heard(null)).toEqual({ cell: -1, marker: -1 });
    state.settings.method = 'single';
    state.request();
    state.flush();
    expect(state.heard({ x: 0.5, y: 0 }).marker).toBe(-1);
    state.close();
  });
});
