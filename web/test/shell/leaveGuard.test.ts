import { describe, expect, it } from 'vitest';
import { guardLeaving, hasUnsavedWork } from '$lib/shell/leaveGuard';
import { DraftStore } from '$lib/table/drafts.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';

/** A leave-page event as the browser sends it, with the legacy return value as an own field. */
class Unload extends Event {
  returnValue = false;
  constructor() {
    super('beforeunload', { cancelable: true });
  }
}

function leave(target: EventTarget): Unload {
  const event = new Unload();
  target.dispatchEvent(event);
  return event;
}

describe('leaving the page', () => {
  it('asks only while unsaved work would be lost, and stops asking when released', () => {
    let unsaved = false;
    const window = new EventTarget();
    const release = guardLeaving(window, () => unsaved);
    expect(leave(window).defaultPrevented).toBe(false);
    unsaved = true;
    const asked = leave(window);
    expect(asked.defaultPrevented).toBe(true);
    expect(asked.returnValue).toBe(true);
    release();
    expect(leave(window).defaultPrevented).toBe(false);
  });

  it('counts an edited or never saved table and any draft as unsaved work, not the fresh start-up table', () => {
    const table = new TableModel();
    const drafts = new DraftStore(table, true);
    table.load('Untitled', constantFrames(4, 256));
    table.fresh = true;
    expect(hasUnsavedWork(drafts)).toBe(false);
    table.fresh = false;
    expect(hasUnsavedWork(drafts)).toBe(true);
    table.markSaved({ rootId: 'browser', path: 'A.wav' });
    expect(hasUnsavedWork(drafts)).toBe(false);
    table.apply(constantFrames(4, 256));
    expect(hasUnsavedWork(drafts)).toBe(true);
    drafts.stash();
    table.markSaved({ rootId: 'browser', path: 'B.wav' });
    expect(hasUnsavedWork(drafts)).toBe(true);
    drafts.discard(drafts.list[0].id);
    expect(hasUnsavedWork(drafts)).toBe(false);
  });
});
