import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BusyStore } from '$lib/ui/busy.svelte';
import { frameTimeoutMs } from '$lib/ui/frame';

let frames: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (cb: () => void) => frames.push(cb));
  vi.stubGlobal('cancelAnimationFrame', () => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const paintFrame = () => frames.splice(0).forEach((cb) => cb());

describe('runBusy', () => {
  it('shows the label, waits for a frame and a zero-delay timeout, runs the work, then removes the task', async () => {
    const busy = new BusyStore();
    const order: string[] = [];
    const done = busy.run('Saving…', () => {
      order.push(`work sees "${busy.label}"`);
      return 42;
    });
    expect(busy.active).toBe(true);
    expect(busy.label).toBe('Saving…');
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual([]);
    paintFrame();
    order.push('painted');
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['painted', 'work sees "Saving…"']);
    expect(await done).toBe(42);
    expect(busy.active).toBe(false);
    expect(busy.label).toBe('');
  });

  it('shows the newest label and counts ids from 1', async () => {
    const busy = new BusyStore();
    const first = busy.run('Importing a.wav…', () => 1);
    const second = busy.run('Building…', () => 2);
    expect(busy.tasks.map((t) => t.id)).toEqual([1, 2]);
    expect(busy.label).toBe('Building…');
    paintFrame();
    await vi.advanceTimersByTimeAsync(0);
    expect(await Promise.all([first, second])).toEqual([1, 2]);
    expect(busy.tasks).toEqual([]);
  });

  it('removes the task when the work fails, and passes the failure on', async () => {
    const busy = new BusyStore();
    const done = busy.run('Exporting…', async () => {
      throw new Error('disk full');
    });
    const settled = done.catch((e: Error) => e.message);
    paintFrame();
    await vi.advanceTimersByTimeAsync(0);
    expect(await settled).toBe('disk full');
    expect(busy.active).toBe(false);
  });

  it('does not stall in a hidden page, where animation frames never come', async () => {
    const busy = new BusyStore();
    let ran = false;
    const done = busy.run('Saving…', () => (ran = true));
    await vi.advanceTimersByTimeAsync(frameTimeoutMs - 1);
    expect(ran).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ran).toBe(false);
    // Then the zero-delay timeout.
    await vi.advanceTimersByTimeAsync(1);
    expect(ran).toBe(true);
    await done;
    expect(busy.active).toBe(false);
  });
});
