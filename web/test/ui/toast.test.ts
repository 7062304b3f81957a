import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastStore, toastMs } from '$lib/ui/toast.svelte';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('toast', () => {
  it('hides 2.6 s after the last message; a new message replaces the text and restarts the time', () => {
    expect(toastMs).toBe(2600);
    const toast = new ToastStore();
    toast.show('Saved Pad');
    vi.advanceTimersByTime(2000);
    expect(toast.text).toBe('Saved Pad');
    toast.show('Built 64 frames');
    expect(toast.text).toBe('Built 64 frames');
    vi.advanceTimersByTime(2599);
    expect(toast.text).toBe('Built 64 frames');
    vi.advanceTimersByTime(1);
    expect(toast.text).toBe('');
  });

  it('counts a repeated message as new', () => {
    const toast = new ToastStore();
    toast.show('Loaded a.wav');
    const serial = toast.serial;
    vi.advanceTimersByTime(2500);
    toast.show('Loaded a.wav');
    expect(toast.serial).toBe(serial + 1);
    vi.advanceTimersByTime(2500);
    expect(toast.text).toBe('Loaded a.wav');
    vi.advanceTimersByTime(100);
    expect(toast.text).toBe('');
  });
});
