// The Morph dialog's state: its sources (images, wavetable files, the table
// being edited), the grid and layers, the fitting runs (only the newest run
// stores what it found) and the volume made from them. Page thread only; image
// sources are read in their own workers.
import { stripExtension } from '$lib/import/files';
import type { TableModel } from '$lib/table/tableModel.svelte';
import type { Frame } from '$lib/table/frames';
import {
  fitTableToGrid,
  maxMorphFrames,
  maxMorphSources,
  morphName,
  sourceLayers,
  spreadGridsOverLayersInSlices,
  type Volume,
} from './fit';
import { readTableFile, type SourceTable } from './readTableFile';
import { plural } from '$lib/text/plural';

/** What the dialog needs of an image: its lines as a grid of frames, and closing its worker. */
export interface GridReader {
  grid(cols: number, rows: number, frameSize: number): Promise<Frame[]>;
  close(): void;
}

export type MorphSource =
  { id: number; name: string; kind: 'image'; image: GridReader } | { id: number; name: string; kind: 'table'; table: SourceTable };

export type MorphResult = { volume: Volume } | { error: string } | null;

export const gridColChoices = Array.from({ length: 16 }, (_, i) => i + 1);
export const gridRowChoices = Array.from({ length: 15 }, (_, i) => i + 2);
export const maxLayers = 16;
export const previewNote = 48;

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function sourceKindText(source: MorphSource): string {
  if (source.kind === 'image') return 'Image';
  const { cols, rows, frames } = source.table;
  return rows > 1 ? `${cols} × ${rows} grid` : plural(frames.length, 'frame');
}

/** What a volume is made from: the fitted grids in source order, the layers and the style. */
interface Build {
  grids: Frame[][];
  layers: number;
  spectral: boolean;
}

const sameBuild = (a: Build, b: Build) =>
  a.layers === b.layers && a.spectral === b.spectral && a.grids.length === b.grids.length && a.grids.every((g, i) => g === b.grids[i]);

export interface MorphDeps {
  openImage(file: File): GridReader;
  readTable?(file: File): Promise<SourceTable>;
}

export class MorphModel {
  sources = $state.raw<MorphSource[]>([]);
  cols = $state(8);
  rows = $state(8);
  layers = $state(8);
  spectral = $state(true);
  /** The table's frame size when the dialog opened. */
  readonly frameSize: number;
  /** Fitted grids of the newest finished run, by source id. */
  fitted = $state.raw<Record<number, Frame[]>>({});
  fitting = $state(false);
  fitError = $state<string | null>(null);
  shownLayer = $state(0);
  /** The preview cell held still instead of scanning. */
  held = $state.raw<{ col: number; row: number } | null>(null);
  /** Wavetable files are being read. */
  adding = $state(false);

  #nextId = 1;
  #run = 0;
  #deps: MorphDeps;

  constructor(frameSize: number, deps: MorphDeps) {
    this.frameSize = frameSize;
    this.#deps = deps;
  }

  get free(): number {
    return maxMorphSources - this.sources.length;
  }

  get layerChoices(): number[] {
    const from = Math.max(2, this.sources.length);
    return Array.from({ length: maxLayers - from + 1 }, (_, i) => from + i);
  }

  get shownLayerIndex(): number {
    return Math.min(this.shownLayer, this.layers - 1);
  }

  /** The volume, an error text, or null while the sources are fitted or the volume is made. */
  result: MorphResult = $derived.by(() => {
    const checked = this.#check();
    if (checked === null || 'error' in checked) return checked;
    const built = this.#built;
    if (built === null || !sameBuild(built, checked.build)) return null;
    return 'volume' in built ? { volume: built.volume } : { error: built.error };
  });

  /** What the preview says while there is no result yet. */
  get waitingText(): string {
    return this.#check() === null ? 'Reading tables…' : 'Morphing the layers…';
  }

  /** What the volume is made from once every source is fitted, or why there is none. */
  #check(): { build: Build } | { error: string } | null {
    const { sources, cols, rows, layers } = this;
    if (sources.length < 2) return { error: 'Add at least two tables to morph between.' };
    if (this.fitError !== null) return { error: this.fitError };
    if (this.fitting) return null;
    const cells = cols * rows;
    const grids = sources.map((s) => this.fitted[s.id]);
    if (grids.some((g) => g === undefined || g.length !== cells)) return null;
    const count = cells * layers;
    if (count > maxMorphFrames) return { error: `${plural(count, 'frame')} is too many; use a smaller grid or fewer layers.` };
    return { build: { grids: grids as Frame[][], layers, spectral: this.spectral } };
  }

  #built = $state.raw<(Build & ({ volume: Volume } | { error: string })) | null>(null);
  #buildRun = 0;

  /**
   * Makes the volume for the fitted sources, a slice at a time so the page
   * stays responsive (call it from an effect: it reads its inputs at once).
   * Only the newest build stores its volume.
   */
  async rebuild(pause: () => Promise<void> = () => new Promise((resolve) => setTimeout(resolve, 0))): Promise<void> {
    const run = ++this.#buildRun;
    const checked = this.#check();
    if (checked === null || 'error' in checked) return;
    const { build } = checked;
    if (this.#built !== null && sameBuild(this.#built, build)) return;
    try {
      const volume = await spreadGridsOverLayersInSlices(build.grids, build.layers, build.spectral, async () => {
        await pause();
        return run === this.#buildRun;
      });
      if (volume !== null && run === this.#buildRun) this.#built = { ...build, volume };
    } catch (error) {
      if (run === this.#buildRun) this.#built = { ...build, error: messageOf(error) };
    }
  }

  #add(source: MorphSource): void {
    const first = this.sources.length === 0;
    this.sources = [...this.sources, source];
    if (first && source.kind === 'table' && source.table.rows > 1) {
      this.cols = Math.min(16, source.table.cols);
      this.rows = Math.min(16, Math.max(2, source.table.rows));
    }
    this.layers = Math.max(this.layers, this.sources.length);
  }

  addImages(files: readonly File[]): void {
    for (const file of files.slice(0, Math.max(0, this.free))) {
      this.#add({ id: this.#nextId++, name: stripExtension(file.name), kind: 'image', image: this.#deps.openImage(file) });
    }
  }

  /** Reads the files one by one into table sources; the first failure is reported and ends the adding. */
  async addTableFiles(files: readonly File[], notify: (text: string) => void): Promise<void> {
    this.adding = true;
    const read = this.#deps.readTable ?? readTableFile;
    try {
      for (const file of files) {
        if (this.free <= 0) break;
        let table: SourceTable;
        try {
          table = await read(file);
        } catch (error) {
          notify(messageOf(error));
          break;
        }
        if (this.free <= 0) break;
        this.#add({ id: this.#nextId++, name: stripExtension(file.name), kind: 'table', table });
      }
    } finally {
      this.adding = false;
    }
  }

  /** The table being edited: its current layer (the whole table when it has one). */
  addCurrent(table: TableModel): void {
    if (this.free <= 0 || table.frameCount === 0) return;
    const size = table.layerSize;
    const frames = table.layers > 1 ? table.frames.slice(table.layer * size, (table.layer + 1) * size) : table.frames;
    this.#add({
      id: this.#nextId++,
      name: table.name.trim() || 'Current table',
      kind: 'table',
      table: { frames, cols: table.cols, rows: table.rows },
    });
  }

  remove(id: number): void {
    const source = this.sources.find((s) => s.id === id);
    if (source?.kind === 'image') source.image.close();
    this.sources = this.sources.filter((s) => s.id !== id);
  }

  /** Swaps a source with its neighbour (−1 toward the front, +1 toward the back). */
  move(id: number, step: -1 | 1): void {
    const at = this.sources.findIndex((s) => s.id === id);
    const to = at + step;
    if (at < 0 || to < 0 || to >= this.sources.length) return;
    const next = this.sources.slice();
    [next[at], next[to]] = [next[to], next[at]];
    this.sources = next;
  }

  /**
   * Starts a fitting run for the current sources, grid and style (call it from
   * an effect: it reads them at once). Only the newest run stores its results.
   */
  refit(): Promise<void> {
    const run = ++this.#run;
    const { sources, cols, rows, spectral, frameSize } = this;
    this.fitting = sources.length > 0;
    this.fitError = null;
    if (sources.length === 0) {
      this.fitted = {};
      return Promise.resolve();
    }
    const fits = sources.map(async (source): Promise<[number, Frame[]]> => {
      // Table fits run after this turn, so that a burst of changes starts one run's work.
      await Promise.resolve();
      if (run !== this.#run) return [source.id, []];
      const frames =
        source.kind === 'image'
          ? await source.image.grid(cols, rows, frameSize)
          : fitTableToGrid(source.table, cols, rows, frameSize, spectral);
      return [source.id, frames];
    });
    return Promise.all(fits).then(
      (pairs) => {
        if (run !== this.#run) return;
        this.fitted = Object.fromEntries(pairs);
        this.fitting = false;
      },
      (error: unknown) => {
        if (run !== this.#run) return;
        this.fitError = messageOf(error);
        this.fitting = false;
      },
    );
  }

  /** The layer a source sits on, by source index. */
  get keyLayers(): number[] {
    return sourceLayers(this.sources.length, this.layers);
  }

  /** Replaces the table with the volume; answers the toast, or null when there is nothing to make. */
  create(table: TableModel): string | null {
    const result = this.result;
    if (result === null || !('volume' in result) || this.fitting) return null;
    const names = this.sources.map((s) => s.name);
    table.load(morphName(names), result.volume.frames, result.volume.keys, this.rows, this.layers);
    return `Morphed ${plural(names.length, 'table')} through ${plural(this.layers, 'layer')}`;
  }

  /** Closes every image reader (the dialog is closing). */
  close(): void {
    for (const source of this.sources) if (source.kind === 'image') source.image.close();
    this.#run++;
  }
}
