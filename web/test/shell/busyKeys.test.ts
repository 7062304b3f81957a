// The shell's keys while long work runs: they wait, like presses under the busy overlay.
import { beforeAll, describe, expect, it } from 'vitest';
import { onShellKeyDown } from '$lib/shell/commands';
import { busyStore } from '$lib/ui/busy.svelte';
import { tableStore } from '$lib/table/tableModel.svelte';
import { constantFrames, loadLibrary } from '../support/tables';

beforeAll(loadLibrary);

function press(key: string, ctrlKey = false) {
  let prevented = false;
  const event = {
    key,
    ctrlKey,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    repeat: false,
    target: null,
    defaultPrevented: false,
    isComposing: false,
    preventDefault: () => (prevented = true),
  };
  onShellKeyDown(event as unknown as KeyboardEvent);
  return prevented;
}

describe('keys while the page is busy', () => {
  it('do nothing until the work is done', () => {
    tableStore.load('T', constantFrames(4));
    tableStore.apply(constantFrames(4, 8).reverse());
    const id = busyStore.push('Applying low-pass…');
    expect(press('z', true)).toBe(false);
    expect(press('ArrowRight')).toBe(false);
    expect(tableStore.canUndo).toBe(true);
    expect(tableStore.selected).toBe(0);
    busyStore.remove(id);
    expect(press('ArrowRight')).toBe(true);
    expect(tableStore.selected).toBe(1);
    expect(press('z', true)).toBe(true);
    expect(tableStore.canUndo).toBe(false);
  });
});
