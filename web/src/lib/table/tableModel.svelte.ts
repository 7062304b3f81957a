// The one table the page edits, with its grid shape, keyframes, selection and undo.
// Lists are never changed in place: every change assigns a new list, and a frame an
// edit did not touch keeps its identity (the audio side tells changes by identity).
// All state belongs to the page thread.
import { interpolateFrames, resampleTable } from '$lib/lumencore';
import { fillGrid } from './fills';
import { cellOf, flattenFrames, indexOf, isCount, splitFrames, type CellCoords, type Frame } from './frames';
import { HistoryLedger, type StepHolder } from './history';
import { checkShape, reshapeTable } from './reshape';
import { clampIndex, lineCells, lineOf, withinTable, type LineKind, type ModifierKeys } from './selection';
import { noun, plural } from '$lib/text/plural';

export interface TableOrigin {
  rootId: string;
  path: string;
}

export interface TableSnapshot {
  frames: Frame[];
  keys: boolean[];
  frameSize: number;
  selected: number;
  rows: number;
  layers: number;
}

export interface TableState {
  name: string;
  frames: Frame[];
  keys: boolean[];
  frameSize: number;
  rows: number;
  layers: number;
  selected: number;
  origin: TableOrigin | null;
  dirty: boolean;
  fresh: boolean;
  undo: TableSnapshot[];
  redo: TableSnapshot[];
}

export interface ApplyOptions {
  rows?: number;
  layers?: number;
  keys?: boolean[];
  frameSize?: number;
  selected?: number;
}

export const undoLimit = 100;
const needTwoKeysForRow = 'Mark at least two keyframes (K) to morph between.';

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** One mark per frame: given marks are cut or padded with false to the frame count. */
function keysFor(count: number, keys: readonly boolean[] | undefined): boolean[] {
  const out = new Array<boolean>(count);
  for (let i = 0; i < count; i++) out[i] = keys?.[i] === true;
  return out;
}

export class TableModel implements StepHolder {
  name = $state('Untitled');
  frameSize = $state(2048);
  frames = $state.raw<Frame[]>([]);
  rows = $state(1);
  layers = $state(1);
  keys = $state.raw<boolean[]>([]);
  selected = $state(0);
  selection = $state.raw<Set<number>>(new Set());
  canUndo = $state(false);
  canRedo = $state(false);
  dirty = $state(false);
  origin = $state.raw<TableOrigin | null>(null);
  fresh = $state(false);
  beforeReplace: (() => void) | null = null;

  #undo: TableSnapshot[] = [];
  #redo: TableSnapshot[] = [];
  #pending: TableSnapshot | null = null;
  /** Counts the frames the undo history holds, here and in the drafts, against its budget. */
  readonly history: HistoryLedger;

  frameCount = $derived(this.frames.length);
  cols = $derived(this.frames.length / (this.rows * this.layers));
  is2D = $derived(this.rows > 1 || this.layers > 1);
  is3D = $derived(this.layers > 1);
  layerSize = $derived(this.cols * this.rows);
  layer = $derived(this.layerSize > 0 ? Math.floor(this.selected / this.layerSize) : 0);
  targets = $derived([...new Set([this.selected, ...this.selection])].sort((a, b) => a - b));
  multi = $derived(this.selection.size > 0 && this.targets.length > 1);
  current = $derived<Frame | undefined>(this.frames[this.selected]);

  constructor(history = new HistoryLedger()) {
    this.history = history;
    history.addHolder(this);
  }

  // ---- snapshots and history ----

  #snapshot(): TableSnapshot {
    return {
      frames: this.frames,
      keys: this.keys,
      frameSize: this.frameSize,
      selected: this.selected,
      rows: this.rows,
      layers: this.layers,
    };
  }

  #push(snapshot: TableSnapshot): void {
    this.history.hold(snapshot.frames);
    this.#undo.push(snapshot);
    if (this.#undo.length > undoLimit) this.history.release(this.#undo.shift()!.frames);
    this.#releaseAll(this.#redo);
    this.#redo = [];
    this.history.trim();
    this.canUndo = this.#undo.length > 0;
    this.canRedo = false;
    this.dirty = true;
    this.fresh = false;
  }

  #releaseAll(stack: readonly TableSnapshot[]): void {
    for (const snapshot of stack) this.history.release(snapshot.frames);
  }

  #holdAll(stack: readonly TableSnapshot[]): void {
    for (const snapshot of stack) this.history.hold(snapshot.frames);
  }

  /**
   * Gives up the oldest undo step, else the redo step farthest from the table
   * (past the memory budget). The last step left is kept, so the latest edit
   * can always be undone.
   */
  dropOldestStep(): boolean {
    if (this.#undo.length + this.#redo.length <= 1) return false;
    const snapshot = this.#undo.length > 0 ? this.#undo.shift()! : this.#redo.shift()!;
    this.history.release(snapshot.frames);
    this.canUndo = this.#undo.length > 0;
    this.canRedo = this.#redo.length > 0;
    return true;
  }

  #put(snapshot: TableSnapshot): void {
    this.frames = snapshot.frames;
    this.keys = snapshot.keys;
    this.frameSize = snapshot.frameSize;
    this.rows = snapshot.rows;
    this.layers = snapshot.layers;
    this.selected = clampIndex(snapshot.selected, snapshot.frames.length);
    // A member beyond the restored table would make later edits write past its end.
    if ([...this.selection].some((i) => i >= snapshot.frames.length)) {
      this.selection = withinTable(this.selection, snapshot.frames.length);
    }
  }

  /** Moves one step from one stack to the other: the current table goes onto `to`. */
  #step(from: TableSnapshot[], to: TableSnapshot[]): void {
    const snapshot = from.pop();
    if (snapshot === undefined) return;
    const current = this.#snapshot();
    this.history.hold(current.frames);
    to.push(current);
    this.#put(snapshot);
    this.history.release(snapshot.frames);
    this.history.trim();
    this.canUndo = this.#undo.length > 0;
    this.canRedo = this.#redo.length > 0;
  }

  undo(): void {
    this.#step(this.#undo, this.#redo);
  }

  redo(): void {
    this.#step(this.#redo, this.#undo);
  }

  // ---- replacing the table ----

  /** The one undoable replace. Throws when the frames don't fill the shape. */
  apply(frames: Frame[], options: ApplyOptions = {}): void {
    const count = frames.length;
    if (count === 0) return;
    const rows = options.rows ?? this.rows;
    const layers = options.layers ?? this.layers;
    if (!isCount(rows) || !isCount(layers) || count % (rows * layers) !== 0) {
      throw new Error(
        `${plural(count, 'frame')} ${noun(count, "doesn't", "don't")} fill ${plural(rows, 'row')} × ${plural(layers, 'layer')}`,
      );
    }
    const oldKeys = this.keys;
    this.#push(this.#snapshot());
    if (count !== this.frames.length) this.selection = new Set();
    this.rows = rows;
    this.layers = layers;
    this.frames = frames;
    if (options.keys !== undefined) this.keys = keysFor(count, options.keys);
    else if (oldKeys.length !== count) this.keys = keysFor(count, oldKeys);
    this.frameSize = options.frameSize ?? frames[0].length;
    this.selected = clampIndex(options.selected ?? this.selected, count);
  }

  /**
   * Replaces the table without undo. Rows and layers that do not divide the frame
   * count fall back (layers to 1, then rows to 1) so that the columns stay whole.
   * An empty frame list changes nothing.
   */
  load(name: string, frames: Frame[], keys?: boolean[], rows = 1, layers = 1): void {
    if (frames.length === 0) return;
    this.beforeReplace?.();
    const count = frames.length;
    let r = isCount(rows) ? rows : 1;
    let l = isCount(layers) ? layers : 1;
    if (count % (r * l) !== 0) l = 1;
    if (count % r !== 0) r = 1;
    this.fresh = false;
    this.#releaseAll(this.#undo);
    this.#releaseAll(this.#redo);
    this.#undo = [];
    this.#redo = [];
    this.history.trim();
    this.canUndo = false;
    this.canRedo = false;
    this.#pending = null;
    this.name = name;
    this.origin = null;
    this.selection = new Set();
    this.frames = frames;
    this.rows = r;
    this.layers = l;
    this.keys = keysFor(count, keys);
    this.frameSize = frames[0].length;
    this.selected = 0;
    this.dirty = false;
  }

  capture(): TableState {
    return {
      name: this.name,
      frames: this.frames,
      keys: this.keys,
      frameSize: this.frameSize,
      rows: this.rows,
      layers: this.layers,
      selected: this.selected,
      origin: this.origin,
      dirty: this.dirty,
      fresh: this.fresh,
      undo: this.#undo.slice(),
      redo: this.#redo.slice(),
    };
  }

  restore(state: TableState): void {
    this.beforeReplace?.();
    this.#pending = null;
    this.selection = new Set();
    this.name = state.name;
    this.frames = state.frames;
    this.keys = state.keys;
    this.frameSize = state.frameSize;
    this.rows = state.rows;
    this.layers = state.layers;
    this.selected = clampIndex(state.selected, state.frames.length);
    this.origin = state.origin;
    this.dirty = state.dirty;
    this.fresh = state.fresh;
    this.#releaseAll(this.#undo);
    this.#releaseAll(this.#redo);
    this.#undo = state.undo.slice();
    this.#redo = state.redo.slice();
    this.#holdAll(this.#undo);
    this.#holdAll(this.#redo);
    this.history.trim();
    this.canUndo = this.#undo.length > 0;
    this.canRedo = this.#redo.length > 0;
  }

  markSaved(origin: TableOrigin | null): void {
    this.origin = origin;
    this.dirty = false;
  }

  // ---- live edits ----

  begin(): void {
    if (this.#pending === null) this.#pending = this.#snapshot();
  }

  setFramesLive(changes: ReadonlyMap<number, Frame>): void {
    const next = this.frames.slice();
    for (const [i, frame] of changes) if (i >= 0 && i < next.length) next[i] = frame;
    this.frames = next;
  }

  end(): void {
    if (this.#pending === null) return;
    const snapshot = this.#pending;
    this.#pending = null;
    this.#push(snapshot);
  }

  discard(): void {
    this.#pending = null;
  }

  // ---- cells and selection ----

  cell(i: number = this.selected): CellCoords {
    return cellOf(i, this.cols, this.rows);
  }

  index(x: number, y: number, z: number = this.layer): number {
    return indexOf(x, y, z, this.cols, this.rows);
  }

  select(i: number): void {
    this.selected = clampIndex(i, this.frames.length);
    if (this.selection.size > 0) this.selection = new Set();
  }

  selectWith(i: number, event: ModifierKeys = {}): void {
    if (event.shiftKey) {
      const lo = Math.min(this.selected, i);
      const hi = Math.max(this.selected, i);
      const range = new Set<number>();
      for (let k = Math.max(lo, 0); k <= Math.min(hi, this.frames.length - 1); k++) range.add(k);
      this.selection = range;
    } else if (event.ctrlKey || event.metaKey) {
      const next = new Set(this.selection);
      next.add(this.selected);
      if (next.has(i) && i !== this.selected) next.delete(i);
      else if (i >= 0 && i < this.frames.length) next.add(i);
      this.selection = next;
    } else {
      this.select(i);
    }
  }

  selectAll(): void {
    this.selection = new Set(this.frames.keys());
  }

  selectLayer(z: number): void {
    const { x, y } = this.cell();
    this.select(this.index(x, y, Math.min(Math.max(z, 0), this.layers - 1)));
  }

  selectLine(kind: LineKind, n: number, event: ModifierKeys = {}): void {
    const shape = { cols: this.cols, rows: this.rows, layers: this.layers };
    const z = this.layer;
    const r = lineOf(kind, this.selected, shape);
    const lines = event.shiftKey ? [Math.min(r, n), Math.max(r, n)] : [n, n];
    const cells: number[] = [];
    for (let line = lines[0]; line <= lines[1]; line++) cells.push(...lineCells(kind, line, z, shape));
    let next: Set<number>;
    if (event.ctrlKey || event.metaKey) {
      next = new Set(this.targets);
      if (cells.every((c) => next.has(c))) for (const c of cells) next.delete(c);
      else for (const c of cells) next.add(c);
      if (next.size === 0) {
        this.select(this.selected);
        return;
      }
    } else {
      next = new Set(cells);
    }
    if (!next.has(this.selected)) this.selected = Math.min(...next);
    this.selection = next;
  }

  // ---- row edits (one undo step each; grids and volumes are left alone) ----

  insert(at: number, frames: Frame[], select = true): void {
    if (this.is2D || frames.length === 0) return;
    const pos = Math.min(Math.max(at, 0), this.frames.length);
    const next = [...this.frames.slice(0, pos), ...frames, ...this.frames.slice(pos)];
    const keys = [...this.keys.slice(0, pos), ...frames.map(() => false), ...this.keys.slice(pos)];
    this.apply(next, { keys, selected: select ? pos : this.selected });
  }

  duplicate(i: number): void {
    if (this.is2D || i < 0 || i >= this.frames.length) return;
    const next = this.frames.slice();
    next.splice(i + 1, 0, this.frames[i].slice());
    const keys = this.keys.slice();
    keys.splice(i + 1, 0, this.keys[i]);
    this.apply(next, { keys, selected: i + 1 });
  }

  remove(i: number): void {
    const count = this.frames.length;
    if (this.is2D || count <= 1 || i < 0 || i >= count) return;
    const next = this.frames.filter((_, k) => k !== i);
    const keys = this.keys.filter((_, k) => k !== i);
    this.apply(next, { keys, selected: Math.min(i, count - 2) });
  }

  move(from: number, to: number): void {
    const count = this.frames.length;
    if (this.is2D || from === to || from < 0 || from >= count || to < 0 || to >= count) return;
    const next = this.frames.slice();
    const keys = this.keys.slice();
    const [frame] = next.splice(from, 1);
    const [mark] = keys.splice(from, 1);
    next.splice(to, 0, frame);
    keys.splice(to, 0, mark);
    this.apply(next, { keys, selected: to });
  }

  reverseOrder(): void {
    if (this.is2D || this.frames.length === 0) return;
    this.apply(this.frames.slice().reverse(), {
      keys: this.keys.slice().reverse(),
      selected: this.frames.length - 1 - this.selected,
    });
  }

  // ---- keyframe marks ----

  toggleKey(i: number): void {
    if (i < 0 || i >= this.frames.length) return;
    const keys = this.keys.slice();
    keys[i] = !keys[i];
    this.apply(this.frames, { keys });
  }

  clearKeys(): void {
    this.apply(this.frames, { keys: this.frames.map(() => false) });
  }

  keyCorners(): void {
    const keys = this.keys.slice();
    const cols = this.cols;
    for (const z of new Set([0, this.layers - 1]))
      for (const y of new Set([0, this.rows - 1])) for (const x of new Set([0, cols - 1])) keys[indexOf(x, y, z, cols, this.rows)] = true;
    this.apply(this.frames, { keys });
  }

  // ---- whole-table transforms ----

  transform(fn: (flat: Float32Array, frameSize: number) => Float32Array, newSize: number = this.frameSize): void {
    const result = fn(flattenFrames(this.frames), this.frameSize);
    this.apply(splitFrames(result, newSize), { frameSize: newSize });
  }

  transformFrame(fn: (frame: Frame, index: number) => Frame): void {
    const next = this.frames.slice();
    for (const i of this.targets) if (i < next.length) next[i] = fn(next[i], i);
    this.apply(next);
  }

  resampleTo(size: number): void {
    if (size === this.frameSize) return;
    const from = this.frameSize;
    this.transform((flat) => resampleTable(flat, from, size), size);
  }

  // ---- keyframe fills and shape changes (error text or null) ----

  morphBetweenKeys(spectral: boolean): string | null {
    try {
      if (this.is2D) {
        this.apply(fillGrid(this.frames, this.keys, this.cols, spectral, this.rows, true));
        return null;
      }
      const keyed = this.keys.flatMap((k, i) => (k ? [i] : []));
      if (keyed.length < 2) return needTwoKeysForRow;
      const next = this.frames.slice();
      for (let p = 0; p + 1 < keyed.length; p++) {
        const i = keyed[p];
        const j = keyed[p + 1];
        if (j - i < 2) continue;
        const fills = splitFrames(interpolateFrames(next[i], next[j], j - i - 1, spectral), next[i].length);
        fills.forEach((frame, g) => (next[i + 1 + g] = frame));
      }
      this.apply(next);
      return null;
    } catch (error) {
      return errorText(error);
    }
  }

  resize(cols: number, rows: number, spectral: boolean, layers = 1): string | null {
    try {
      if (this.frames.length === 0) {
        checkShape({ cols, rows, layers });
        return null;
      }
      const from = { cols: this.cols, rows: this.rows, layers: this.layers };
      const reshaped = reshapeTable(this.frames, this.keys, from, { cols, rows, layers }, spectral);
      if (reshaped === null) return null;
      this.apply(reshaped.frames, {
        keys: reshaped.keys,
        rows: reshaped.rows,
        layers: reshaped.layers,
        selected: reshaped.selected,
      });
      return null;
    } catch (error) {
      return errorText(error);
    }
  }
}

/** The page's one table. */
export const tableStore = new TableModel();
