// Recomputation at most once per animation frame, on the latest input.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FrameScheduler } from '$lib/work/frameScheduler';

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

/** Frames run by hand, with a clock that the steps move on. */
function manualFrames() {
  const queue: (() => void)[] = [];
  let clock = 0;
  return {
    schedule: (run: () => void) => void queue.push(run),
    now: () => clock,
    spend: (ms: number) => void (clock += ms),
    /** Runs the frame scheduled first. */
    frame: () => queue.shift()?.(),
    get waiting() {
      return queue.length;
    },
  };
}

/** A scheduler whose work on an input takes `steps` steps of `ms` each on the hand-run clock. */
function steppedWork<T>(steps: number, ms: number) {
  const frames = manualFrames();
  const started: T[] = [];
  const finished: T[] = [];
  const scheduler = new FrameScheduler<T>(
    function* (input) {
      started.push(input);
      for (let i = 0; i < steps; i++) {
        frames.spend(ms);
        yield;
      }
      finished.push(input);
    },
    { schedule: frames.schedule, now: frames.now },
  );
  return { frames, scheduler, started, finished };
}

describe('FrameScheduler, steps and newest input', () => {
  it('runs steps until the budget is spent, then goes on in the next frame, in order', () => {
    const frames = manualFrames();
    const log: string[] = [];
    const scheduler = new FrameScheduler<string>(
      function* (name) {
        for (let i = 0; i < 5; i++) {
          log.push(`${name}${i}`);
          frames.spend(3);
          yield;
        }
        log.push(`${name} done`);
      },
      { schedule: frames.schedule, now: frames.now, budgetMs: 8 },
    );
    scheduler.push('a');
    expect(frames.waiting).toBe(1);
    frames.frame();
    expect(log).toEqual(['a0', 'a1', 'a2']);
    expect(scheduler.busy).toBe(true);
    frames.frame();
    expect(log).toEqual(['a0', 'a1', 'a2', 'a3', 'a4', 'a done']);
    expect(scheduler.busy).toBe(false);
    expect(frames.waiting).toBe(0);
  });

  it('newer inputs wait for the work in progress; only the newest of them runs, once', () => {
    const { frames, scheduler, started, finished } = steppedWork<number>(4, 5);
    scheduler.push(1);
    frames.frame();
    scheduler.push(2);
    scheduler.push(3);
    scheduler.push(4);
    // One frame is asked for at a time.
    expect(frames.waiting).toBe(1);
    while (frames.waiting > 0) frames.frame();
    expect(started).toEqual([1, 4]);
    expect(finished).toEqual([1, 4]);
  });

  it('flush finishes the work at once, but drops unfinished work a newer input replaced', () => {
    const { frames, scheduler, finished } = steppedWork<string>(10, 5);
    scheduler.push('old');
    frames.frame();
    scheduler.flush();
    expect(finished).toEqual(['old']);
    scheduler.push('stale');
    frames.frame();
    scheduler.push('new');
    scheduler.flush();
    expect(finished).toEqual(['old', 'new']);
    // The frame asked for before the flush does nothing now.
    frames.frame();
    expect(finished).toEqual(['old', 'new']);
    expect(scheduler.busy).toBe(false);
  });

  it('cancel drops waiting and unfinished work and later inputs still run; close ends everything', () => {
    const { frames, scheduler, finished } = steppedWork<number>(1, 10);
    scheduler.push(1);
    frames.frame();
    scheduler.push(2);
    scheduler.cancel();
    while (frames.waiting > 0) frames.frame();
    expect(finished).toEqual([]);
    scheduler.push(3);
    while (frames.waiting > 0) frames.frame();
    expect(finished).toEqual([3]);
    scheduler.push(4);
    scheduler.close();
    scheduler.push(5);
    while (frames.waiting > 0) frames.frame();
    scheduler.flush();
    expect(finished).toEqual([3]);
  });

  it('a step may cancel its own work; a failed computation is reported and later ones still run', () => {
    const frames = manualFrames();
    const finished: number[] = [];
    let scheduler: FrameScheduler<number>;
    scheduler = new FrameScheduler<number>(
      function* (n) {
        if (n < 0) throw new Error('bad input');
        yield;
        if (n === 0) scheduler.cancel();
        yield;
        finished.push(n);
      },
      { schedule: frames.schedule, now: frames.now },
    );
    const errors: unknown[] = [];
    const error = console.error;
    console.error = (...args: unknown[]) => void errors.push(args);
    try {
      scheduler.push(-1);
      frames.frame();
    } finally {
      console.error = error;
    }
    expect(errors).toHaveLength(1);
    scheduler.push(0);
    frames.frame();
    scheduler.push(7);
    while (frames.waiting > 0) frames.frame();
    expect(finished).toEqual([7]);
  });
});
