// Tables replaced during this run of the page without being saved. Nothing is
// written to storage; inside the plug-in no drafts are kept (the plug-in keeps the
// table in the host's project). Page thread only.
import { isPlugin } from '$lib/bridge/platform';
import { tableStore, type TableModel, type TableOrigin, type TableState } from './tableModel.svelte';

export interface Draft {
  id: number;
  state: TableState;
}

export function sameOrigin(a: TableOrigin | null, b: TableOrigin | null): boolean {
  return a !== null && b !== null && a.rootId === b.rootId && a.path === b.path;
}

/** The last path component (split at "/" or "\") without its last extension. */
export function nameFromPath(path: string): string {
  const last = path.split(/[/\\]/).pop() ?? '';
  const dot = last.lastIndexOf('.');
  return dot > 0 ? last.slice(0, dot) : last;
}

export class DraftStore {
  list = $state.raw<Draft[]>([]);
  unsaved = $derived(this.list.filter((d) => d.state.origin === null));

  #table: TableModel;
  #keepDrafts: boolean;
  #nextId = 1;

  constructor(table: TableModel, keepDrafts = !isPlugin) {
    this.#table = table;
    this.#keepDrafts = keepDrafts;
  }

  get isWorthKeeping(): boolean {
    const t = this.#table;
    if (t.frames.length === 0) return false;
    return t.dirty || (t.origin === null && !t.fresh);
  }

  stash(): void {
    if (!this.#keepDrafts || !this.isWorthKeeping) return;
    const state = this.#table.capture();
    const kept = state.origin === null ? this.list : this.list.filter((d) => !sameOrigin(d.state.origin, state.origin));
    this.list = [...kept, { id: this.#nextId++, state }];
  }

  restore(id: number): void {
    const draft = this.list.find((d) => d.id === id);
    if (draft === undefined) return;
    this.list = this.list.filter((d) => d.id !== id);
    this.#table.restore(draft.state);
  }

  discard(id: number): void {
    this.list = this.list.filter((d) => d.id !== id);
  }

  relink(oldOrigin: TableOrigin, newOrigin: TableOrigin): void {
    this.list = this.list.map((d) =>
      sameOrigin(d.state.origin, oldOrigin)
        ? { ...d, state: { ...d.state, origin: newOrigin, name: nameFromPath(newOrigin.path) } }
        : d,
    );
  }

  /** The drafts of a file that is gone become unsaved tables (their edits stay). */
  detach(origin: TableOrigin): void {
    this.list = this.list.map((d) => (sameOrigin(d.state.origin, origin) ? { ...d, state: { ...d.state, origin: null } } : d));
  }

  forFile(origin: TableOrigin): Draft | undefined {
    return this.list.find((d) => sameOrigin(d.state.origin, origin));
  }

  freeName(base: string): string {
    const taken = new Set(this.list.map((d) => d.state.name.trim()));
    if (!taken.has(base)) return base;
    for (let n = 2; ; n++) {
      const name = `${base} ${n}`;
      if (!taken.has(name)) return name;
    }
  }
}

/** The page's drafts, stashed whenever the table is about to be replaced. */
export const draftStore = new DraftStore(tableStore);
tableStore.beforeReplace = () => draftStore.stash();
