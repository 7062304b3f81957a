// Recomputation at most once per animation frame, on the latest settings.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { init } from '$lib/lumencore';
import { FrameScheduler } from '$lib/sample/frameScheduler';
import { SampleDialogState } from '$lib/sample/sampleDialog.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { rate, saw } from './signals';

beforeAll(async () => {
  await init();
});

// Without animation frames (as here) a frame comes every 16 ms: fake timers stand in for the clock.
// Only the timers: steps measure their work with the real clock.
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => vi.useRealTimers());
const tick = () => vi.advanceTimersByTime(16);

describe('FrameScheduler', () => {
  it('runs once per frame on the newest input', () => {
    const runs: number[] = [];
    const scheduler = new FrameScheduler<number>((n) => {
      runs.push(n);
    });
    for (let i = 1; i <= 5; i++) scheduler.push(i);
    expect(runs).toEqual([]);
    expect(vi.getTimerCount()).toBe(1);
    tick();
    expect(runs).toEqual([5]);
    tick();
    expect(runs).toEqual([5]);
    scheduler.push(6);
    scheduler.flush();
    expect(runs).toEqual([5, 6]);
    expect(vi.getTimerCount()).toBe(0);
    scheduler.push(7);
    scheduler.close();
    tick();
    scheduler.push(8);
    tick();
    expect(runs).toEqual([5, 6]);
  });

  it('spreads work given in steps over frames, a few milliseconds each; newer input waits its turn', () => {
    const done: string[] = [];
    const busy = (ms: number) => {
      const until = performance.now() + ms;
      while (performance.now() < until);
    };
    const scheduler = new FrameScheduler<string>(function* (name) {
      for (let i = 0; i < 6; i++) {
        busy(3);
        yield;
      }
      done.push(name);
    });
    scheduler.push('a');
    tick();
    expect(done).toEqual([]);
    scheduler.push('b');
    scheduler.push('c');
    for (let frame = 0; frame < 10 && done.length < 1; frame++) tick();
    expect(done).toEqual(['a']);
    scheduler.flush();
    expect(done).toEqual(['a', 'c']);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('the Sample dialog analyses once per frame while a slider moves', () => {
    const state = new SampleDialogState({ name: 'Tone', sampleRate: rate, samples: saw(3 * rate, 220) }, 2048);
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
    const state = new SampleDialogState({ name: 'Tone', sampleRate: rate, samples: saw(3 * rate, 220) }, 2048);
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
});
