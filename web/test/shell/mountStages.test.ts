import { afterEach, describe, expect, it, vi } from 'vitest';
import { nextUrgentTask } from '$lib/shell/mountStages';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the shell’s second mounting task', () => {
  it('goes ahead of other work where the browser orders tasks, and can be called off', async () => {
    const posted: { priority: string; signal: AbortSignal; run: () => void }[] = [];
    vi.stubGlobal('scheduler', {
      postTask: (run: () => void, options: { priority: string; signal: AbortSignal }) => {
        posted.push({ ...options, run });
        return Promise.resolve();
      },
    });
    const ran: string[] = [];
    nextUrgentTask(() => ran.push('first'));
    const cancel = nextUrgentTask(() => ran.push('second'));
    cancel();
    expect(posted.map((p) => [p.priority, p.signal.aborted])).toEqual([
      ['user-blocking', false],
      ['user-blocking', true],
    ]);
    posted[0].run();
    expect(ran).toEqual(['first']);
  });

  it('falls back to a zero-delay timeout', () => {
    vi.stubGlobal('scheduler', undefined);
    vi.useFakeTimers();
    const ran: string[] = [];
    nextUrgentTask(() => ran.push('first'));
    const cancel = nextUrgentTask(() => ran.push('second'));
    cancel();
    expect(ran).toEqual([]);
    vi.runAllTimers();
    expect(ran).toEqual(['first']);
  });
});
