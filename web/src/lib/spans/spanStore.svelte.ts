// Keyframe spans of a row table: each gap between consecutive keyframes can be filled
// by morphing from one keyframe to the next with its own transition. The store keeps
// each span's transition, the one used last, and what each fill wrote, so that it can
// tell whether a fill is still intact. Nothing here is saved. Page thread only.
import { interpolateAt } from '$lib/lumencore';
import { splitFrames, tableStore, type Frame, type TableModel } from '$lib/table';
import { spanKey, spanPairs, spanState, type FillRecord, type SpanState } from './spans';
import { defaultTransition, mergeTransition, spanPositions, type SpanTransition } from './transition';

export interface Span {
  a: number;
  b: number;
  state: SpanState;
  transition: SpanTransition;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class SpanStore {
  /** Each span's own transition, by "a-b". */
  settings = $state.raw(new Map<string, SpanTransition>());
  /** The transition used most recently; spans without their own take it. */
  last = $state.raw<SpanTransition>({ ...defaultTransition });
  #records = $state.raw(new Map<string, FillRecord>());
  #table: TableModel;

  /** The spans of the current table (none for grids and volumes). */
  spans: Span[] = $derived.by(() => this.#list());

  constructor(table: TableModel) {
    this.#table = table;
  }

  #list(): Span[] {
    const table = this.#table;
    if (table.is2D) return [];
    const frames = table.frames;
    return spanPairs(table.keys).map(([a, b]) => ({
      a,
      b,
      state: spanState(this.#records.get(spanKey(a, b)), frames, a, b),
      transition: this.get(a, b),
    }));
  }

  /** The span's own transition, else the last one used. */
  get(a: number, b: number): SpanTransition {
    return { ...(this.settings.get(spanKey(a, b)) ?? this.last) };
  }

  /** The state of the span a … b now. */
  stateOf(a: number, b: number): SpanState {
    return spanState(this.#records.get(spanKey(a, b)), this.#table.frames, a, b);
  }

  #isSpan(a: number, b: number): boolean {
    const count = this.#table.frames.length;
    return !this.#table.is2D && Number.isInteger(a) && Number.isInteger(b) && a >= 0 && b < count && b - a >= 2;
  }

  #pin(a: number, b: number, transition: SpanTransition): void {
    this.settings = new Map(this.settings).set(spanKey(a, b), { ...transition });
  }

  #compute(frames: readonly Frame[], a: number, b: number, transition: SpanTransition): Frame[] {
    const positions = spanPositions(transition, b - a - 1);
    const flat = interpolateAt(frames[a], frames[b], positions, transition.style === 'spectral');
    return splitFrames(flat, frames[a].length);
  }

  #record(entries: [number, number, FillRecord][]): void {
    const next = new Map(this.#records);
    for (const [a, b, record] of entries) next.set(spanKey(a, b), record);
    this.#records = next;
  }

  /** Merges `partial` into the span's transition, keeps it as the span's and the last, and fills. Error text or null. */
  set(a: number, b: number, partial: Partial<SpanTransition>): string | null {
    if (!this.#isSpan(a, b)) return null;
    const transition = mergeTransition(this.get(a, b), partial);
    this.#pin(a, b, transition);
    this.last = transition;
    return this.fill(a, b);
  }

  /** Fills the span with its transition as one undo step. Error text or null. */
  fill(a: number, b: number): string | null {
    if (!this.#isSpan(a, b)) return null;
    try {
      const transition = this.get(a, b);
      this.#pin(a, b, transition);
      const frames = this.#table.frames;
      const between = this.#compute(frames, a, b, transition);
      const next = frames.slice();
      between.forEach((frame, k) => (next[a + 1 + k] = frame));
      this.#table.apply(next);
      this.#record([[a, b, { a: next[a], b: next[b], between }]]);
      return null;
    } catch (error) {
      return errorText(error);
    }
  }

  /**
   * Like `set`, but the frames go in live with no undo step of their own: the caller
   * brackets a drag with the table's `begin` and `end`. Error text or null.
   */
  preview(a: number, b: number, partial: Partial<SpanTransition>): string | null {
    if (!this.#isSpan(a, b)) return null;
    try {
      const transition = mergeTransition(this.get(a, b), partial);
      this.#pin(a, b, transition);
      this.last = transition;
      const frames = this.#table.frames;
      const between = this.#compute(frames, a, b, transition);
      this.#table.setFramesLive(new Map(between.map((frame, k) => [a + 1 + k, frame])));
      this.#record([[a, b, { a: frames[a], b: frames[b], between }]]);
      return null;
    } catch (error) {
      return errorText(error);
    }
  }

  /** Fills every span with its own transition in one undo step. Error text or null. */
  fillAll(): string | null {
    const spans = this.spans;
    if (spans.length === 0) return null;
    try {
      const frames = this.#table.frames;
      const next = frames.slice();
      const filled: [number, number, Frame[]][] = [];
      for (const { a, b } of spans) {
        const transition = this.get(a, b);
        this.#pin(a, b, transition);
        const between = this.#compute(frames, a, b, transition);
        between.forEach((frame, k) => (next[a + 1 + k] = frame));
        filled.push([a, b, between]);
      }
      this.#table.apply(next);
      this.#record(filled.map(([a, b, between]) => [a, b, { a: next[a], b: next[b], between }]));
      return null;
    } catch (error) {
      return errorText(error);
    }
  }
}

/** The spans of the page's table. */
export const spanStore = new SpanStore(tableStore);
