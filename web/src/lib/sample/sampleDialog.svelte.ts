// The Sample dialog's state: its settings (not stored), and the analysis
// recomputed from them at most once per animation frame. Page thread only.
import type { SampleSource } from '$lib/import/types';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { initialSampleSettings, SampleAnalyzer, type SampleAnalysis, type SampleSettings } from './analysis';
import { FrameScheduler } from './frameScheduler';
import { isSnapshotMethod } from './methods';
import { cellAtPosition } from './result';
import { findSoundParts, type SoundPart } from './soundParts';
import { canInsertInto, chooseTarget, placeResult, type DialogTarget } from './target';

export class SampleDialogState {
  readonly source: SampleSource;
  readonly parts: SoundPart[];
  /** Milliseconds the silence scan took. */
  readonly scanMs: number;
  settings: SampleSettings = $state() as SampleSettings;
  analysis: SampleAnalysis = $state.raw() as SampleAnalysis;
  shownLayer = $state(0);
  /** Analyses run so far (for the page log and tests). */
  runs = 0;
  #analyzer: SampleAnalyzer;
  #scheduler: FrameScheduler<SampleSettings>;
  #following = false;

  constructor(source: SampleSource, tableFrameSize: number) {
    this.source = source;
    const started = performance.now();
    this.parts = findSoundParts(source.samples, source.sampleRate);
    this.scanMs = performance.now() - started;
    const settings = initialSampleSettings(source, this.parts, tableFrameSize);
    this.settings = settings;
    this.#analyzer = new SampleAnalyzer(source, this.parts);
    this.analysis = this.#run(settings);
    this.#scheduler = new FrameScheduler((input) => this.#runSteps(input));
  }

  #run(settings: SampleSettings): SampleAnalysis {
    this.runs += 1;
    return this.#analyzer.analyze(settings);
  }

  *#runSteps(settings: SampleSettings): Generator<void, void, undefined> {
    this.runs += 1;
    this.analysis = yield* this.#analyzer.analyzeSteps(settings);
  }

  /** Reads every setting (so an effect calling it follows them all) and schedules an analysis. */
  request(): void {
    const settings = $state.snapshot(this.settings) as SampleSettings;
    // The first call only starts following the settings: they were analysed on opening.
    if (this.#following) this.#scheduler.push(settings);
    this.#following = true;
  }

  /** Runs a scheduled analysis at once. */
  flush(): void {
    this.#scheduler.flush();
  }

  close(): void {
    this.#scheduler.close();
  }

  get isSnapshot(): boolean {
    return isSnapshotMethod(this.settings.method);
  }

  /** "Insert after frame N" is possible: the table is one row and the result too. */
  canInsert(table: TableModel): boolean {
    return canInsertInto(table, this.settings.dims);
  }

  setTarget(target: DialogTarget, table: TableModel): void {
    if (chooseTarget(target, table, this.settings)) this.settings.target = target;
  }

  /** The cell of the shown layer under a scan position, and the snapshot marker it heard. */
  heard(position: { x: number; y: number } | null): { cell: number; marker: number } {
    const { result, markers } = this.analysis;
    if (position === null || result.error !== null || result.frames.length === 0) return { cell: -1, marker: -1 };
    const cell = cellAtPosition(position, result.cols, result.rows);
    if (!this.isSnapshot || markers.length === 0) return { cell, marker: -1 };
    const layer = Math.min(this.shownLayer, result.layers - 1);
    const time = this.analysis.cellTimes[layer * result.cols * result.rows + cell] ?? -1;
    return { cell, marker: time < markers.length ? time : -1 };
  }

  /** Puts the result into the table: replacing it, or after the selected frame. */
  create(table: TableModel): boolean {
    return placeResult(this.analysis.result, this.settings.target, table, this.source.name);
  }
}
