// What the library's table functions work on: the library, the page's table and
// its drafts (tests pass their own).
import { draftStore, type DraftStore } from '$lib/table/drafts.svelte';
import { tableStore, type TableModel } from '$lib/table/tableModel.svelte';
import { libraryStore, type LibraryStore } from './libraryStore.svelte';

export interface LibraryContext {
  library: LibraryStore;
  table: TableModel;
  drafts: DraftStore;
}

export const pageLibrary: LibraryContext = { library: libraryStore, table: tableStore, drafts: draftStore };
