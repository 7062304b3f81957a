// Tables replaced during this run of the page without being saved. Nothing is
// written to storage; inside the plug-in no drafts are kept (the plug-in keeps the
// table in the host's project). Page thread only.
import { isPlugin } from '$lib/bridge/platform';
import type { HistoryLedger, StepHolder } from './history';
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

/** Every frame list a draft holds: its table and its undo and redo steps. */
function heldFrames(state: TableState) {
  return [state.frames, ...state.undo.map((s) => s.frames), ...state.redo.map((s) => s.frames)];
}

export class DraftStore implements StepHolder {
  list = $state.raw<Draft[]>([]);
  unsaved = $derived(this.list.filter((d) => d.state.origin === null));

  #table: TableModel;
  #keepDrafts: boolean;
  #nextId = 1;
  /** The table's history ledger: the drafts' tables and steps count in its budget, and their steps go first. */
  #history: HistoryLedger;

  constructor(table: TableModel, keepDrafts = !isPlugin) {
    this.#table = table;
    this.#keepDrafts = keepDrafts;
    this.#history = table.history;
    this.#history.addHolder(this, true);
  }

  get isWorthKeeping(): boolean {
    const t = this.#table;
    if (t.frames.length === 0) return false;
    return t.dirty || (t.origin === null && !t.fresh);
  }

  stash(): void {
    if (!this.#keepDrafts || !this.isWorthKeeping) return;
    const state = this.#table.capture();
    for (const frames of heldFrames(state)) this.#history.hold(frames);
    const kept = state.origin === null ? this.list : this.list.filter((d) => !sameOrigin(d.state.origin, state.origin));
    this.#forget(this.list.filter((d) => !kept.includes(d)));
    this.list = [...kept, { id: this.#nextId++, state }];
    // The table lets go of the same steps as it is replaced, and trims then.
  }

  restore(id: number): void {
    const draft = this.list.find((d) => d.id === id);
    if (draft === undefined) return;
    this.list = this.list.filter((d) => d.id !== id);
    this.#forget([draft]);
    this.#table.restore(draft.state);
  }

  discard(id: number): void {
    this.#forget(this.list.filter((d) => d.id === id));
    this.list = this.list.filter((d) => d.id !== id);
  }

  #forget(drafts: readonly Draft[]): void {
    for (const draft of drafts) for (const frames of heldFrames(draft.state)) this.#history.release(frames);
  }

  /** Gives up the oldest step of the oldest draft that has one (past the memory budget); its table stays. */
  dropOldestStep(): boolean {
    for (const { state } of this.list) {
      const snapshot = state.undo.length > 0 ? state.undo.shift() : state.redo.shift();
      if (snapshot === undefined) continue;
      this.#history.release(snapshot.frames);
      return true;
    }
    return false;
  }

  relink(oldOrigin: TableOrigin, newOrigin: TableOrigin): void {
    this.list = this.list.map((d) =>
      sameOrigin(d.state.origin, oldOrigin) ? { ...d, state: { ...d.state, origin: newOrigin, name: nameFromPath(newOrigin.path) } } : d,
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
