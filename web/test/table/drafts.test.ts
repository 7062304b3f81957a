import { beforeAll, describe, expect, it } from 'vitest';
import { nameFromPath } from '$lib/table/drafts.svelte';
import { constantFrames, loadLibrary, tableWithDrafts as setup } from '../support/tables';

beforeAll(loadLibrary);

describe('drafts', () => {
  it('keeps nothing of an empty or fresh table', () => {
    const { table, drafts } = setup();
    drafts.stash();
    table.load('New', constantFrames(2));
    table.fresh = true;
    table.load('Next', constantFrames(2));
    expect(drafts.list).toEqual([]);
  });

  it('keeps two unsaved new tables as two drafts, and one draft per saved file', () => {
    const { table, drafts } = setup();
    table.load('One', constantFrames(2));
    table.load('Two', constantFrames(2));
    table.load('Three', constantFrames(2));
    expect(drafts.list.map((d) => [d.id, d.state.name])).toEqual([
      [1, 'One'],
      [2, 'Two'],
    ]);
    const file = { rootId: 'lib', path: 'pads/Glass.wav' };
    table.markSaved(file);
    table.apply(constantFrames(3));
    drafts.stash();
    table.apply(constantFrames(4));
    drafts.stash();
    expect(drafts.forFile({ ...file })?.state.frames.length).toBe(4);
    expect(drafts.list.length).toBe(3);
    expect(drafts.unsaved.map((d) => d.state.name)).toEqual(['One', 'Two']);
  });

  it('restores a draft, stashing the table it leaves', () => {
    const { table, drafts } = setup();
    table.load('One', constantFrames(2));
    table.load('Two', constantFrames(5));
    drafts.restore(1);
    expect([table.name, table.frameCount]).toEqual(['One', 2]);
    expect(drafts.list.map((d) => d.state.name)).toEqual(['Two']);
  });

  it('renames relinked drafts after the new file', () => {
    const { table, drafts } = setup();
    table.load('Old', constantFrames(2));
    table.markSaved({ rootId: 'r', path: 'a/Old.wav' });
    table.apply(constantFrames(2));
    drafts.stash();
    drafts.relink({ rootId: 'r', path: 'a/Old.wav' }, { rootId: 'r', path: 'b\\New name.v2.wav' });
    expect(drafts.list[0].state.name).toBe('New name.v2');
    expect(drafts.list[0].state.origin).toEqual({ rootId: 'r', path: 'b\\New name.v2.wav' });
    expect(nameFromPath('plain')).toBe('plain');
  });

  it('finds a free name', () => {
    const { table, drafts } = setup();
    for (const name of ['Untitled', ' Untitled 2 ', 'Other']) table.load(name, constantFrames(1));
    table.load('Last', constantFrames(1));
    expect(drafts.freeName('Untitled')).toBe('Untitled 3');
    expect(drafts.freeName('Fresh')).toBe('Fresh');
    drafts.discard(1);
    expect(drafts.freeName('Untitled')).toBe('Untitled');
  });

  it('keeps no drafts inside the plug-in', () => {
    const { table, drafts } = setup(false);
    table.load('One', constantFrames(2));
    table.load('Two', constantFrames(2));
    expect(drafts.list).toEqual([]);
  });
});
