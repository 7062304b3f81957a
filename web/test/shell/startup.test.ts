import { afterEach, describe, expect, it, vi } from 'vitest';
import { RefocusWatch } from '$lib/ui/refocus.svelte';
import { StartupClock, startupMarkNames, windowBackground } from '$lib/shell/startup';
import { megabytes, reasonText, uncaughtText } from '$lib/platform/logging';

afterEach(() => vi.useRealTimers());

describe('start-up marks', () => {
  it('log each mark with the milliseconds since the previous one, then the total', () => {
    let now = 12.4;
    const clock = new StartupClock(() => now);
    for (const name of startupMarkNames) {
      clock.mark(name);
      now += 10;
    }
    expect(clock.text()).toBe(
      'Startup (ms): script 12, logging 10, wasm 10, app code 10, mounted 10, effects 10, idle 10, window api 10, background 10, shown 10, first frame 10; total 112',
    );
  });

  it('set the desktop window background only from a six-digit hex colour', () => {
    expect(windowBackground(' #0e1013')).toBe('#0e1013');
    expect(windowBackground('#fff')).toBeNull();
    expect(windowBackground('rgb(1, 2, 3)')).toBeNull();
  });
});

describe('log texts', () => {
  it('write errors, texts and other reasons, and sizes in megabytes', () => {
    const error = new Error('boom');
    error.stack = 'Error: boom\n    at x.js:1:2';
    expect(reasonText(error)).toBe('boom\nError: boom\n    at x.js:1:2');
    expect(reasonText('plain')).toBe('plain');
    expect(reasonText({ code: 7 })).toBe('{"code":7}');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(reasonText(cyclic)).toBe('[object Object]');
    expect(uncaughtText('x is not defined', 'app.js', 12)).toBe('Uncaught: x is not defined at app.js:12');
    expect(megabytes(3 * 1048576 + 104858)).toBe('3.1 MB');
  });
});

describe('justRefocused', () => {
  it('holds while unfocused, for 400 ms after the focus returns, or until the first press after it', () => {
    vi.useFakeTimers();
    let now = 1000;
    const watch = new RefocusWatch(() => now);
    expect(watch.active).toBe(false);
    watch.blur();
    expect(watch.active).toBe(true);
    watch.focus();
    now += 399;
    expect(watch.active).toBe(true);
    now += 1;
    expect(watch.active).toBe(false);

    watch.blur();
    watch.focus();
    watch.press();
    // The press itself still sees it; it is cleared on the next turn.
    expect(watch.active).toBe(true);
    vi.advanceTimersByTime(1);
    expect(watch.active).toBe(false);

    // A second press before that turn is not covered.
    watch.blur();
    watch.focus();
    watch.press();
    expect(watch.active).toBe(true);
    watch.press();
    expect(watch.active).toBe(false);
  });
});
