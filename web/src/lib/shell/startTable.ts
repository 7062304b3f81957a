// The table the page starts with, and "Empty table": the classic morph under a
// free "Untitled" name, marked fresh.
import { classicFrameCount, classicFrameSize, classicMorph } from '$lib/build/classicMorph';
import { draftStore } from '$lib/table/drafts.svelte';
import { tableStore } from '$lib/table/tableModel.svelte';

export function loadStartTable(): void {
  const morph = classicMorph(classicFrameSize, classicFrameCount);
  tableStore.load('Untitled', morph.frames, morph.keys, morph.rows);
  // Named after the load, which keeps the table it replaces as a draft.
  tableStore.name = draftStore.freeName('Untitled');
  tableStore.fresh = true;
}
