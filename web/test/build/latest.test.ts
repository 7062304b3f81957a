import { describe, expect, it } from 'vitest';
import { LatestRunner } from '$lib/build/latest';

/** A scheduler the test runs by hand. */
function manual() {
  const queue: (() => void)[] = [];
  return {
    schedule: (run: () => void) => void queue.push(run),
    async step() {
      const run = queue.shift();
      run?.();
      await Promise.resolve();
      await Promise.resolve();
    },
    get waiting() {
      return queue.length;
    },
  };
}

describe('coalesced recomputation', () => {
  it('computes only the latest of several requests made before it runs', async () => {
    const clock = manual();
    const computed: number[] = [];
    const published: number[] = [];
    const runner = new LatestRunner<number, number>(
      (n) => (computed.push(n), n * 10),
      (out) => published.push(out),
      clock.schedule,
    );
    runner.request(1);
    runner.request(2);
    runner.request(3);
    expect(clock.waiting).toBe(1);
    await clock.step();
    expect(computed).toEqual([3]);
    expect(published).toEqual([30]);
    expect(runner.busy).toBe(false);
  });

  it('runs one computation at a time; requests during one wait and only the newest runs next', async () => {
    const clock = manual();
    let running = 0;
    let most = 0;
    const finish: (() => void)[] = [];
    const computed: string[] = [];
    const published: string[] = [];
    const runner = new LatestRunner<string, string>(
      (s) =>
        new Promise<string>((resolve) => {
          running++;
          most = Math.max(most, running);
          computed.push(s);
          finish.push(() => {
            running--;
            resolve(s.toUpperCase());
          });
        }),
      (out) => published.push(out),
      clock.schedule,
    );
    runner.request('a');
    await clock.step();
    runner.request('b');
    runner.request('c');
    expect(clock.waiting).toBe(0);
    finish.shift()!();
    await Promise.resolve();
    await Promise.resolve();
    await clock.step();
    finish.shift()!();
    await Promise.resolve();
    await Promise.resolve();
    expect(computed).toEqual(['a', 'c']);
    expect(published).toEqual(['A', 'C']);
    expect(most).toBe(1);
    expect(runner.busy).toBe(false);
  });

  it('publishes nothing after dispose, and a failed computation does not stop later ones', async () => {
    const clock = manual();
    const published: number[] = [];
    const runner = new LatestRunner<number, number>(
      (n) => {
        if (n < 0) throw new Error('bad');
        return n;
      },
      (out) => published.push(out),
      clock.schedule,
    );
    const error = console.error;
    console.error = () => {};
    try {
      runner.request(-1);
      await clock.step();
    } finally {
      console.error = error;
    }
    runner.request(5);
    await clock.step();
    expect(published).toEqual([5]);
    runner.request(6);
    runner.dispose();
    await clock.step();
    expect(published).toEqual([5]);
  });
});
