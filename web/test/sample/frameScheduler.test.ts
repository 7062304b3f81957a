// Recomputation at most once per animation frame, on the latest input.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FrameScheduler } from '$lib/sample/frameScheduler';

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
});
