// What the harmonics bars do with the pointer: a press starts a live edit of every
// target's spectrum, moves are queued and applied once per animation frame, and
// the release ends the drag as one undo step.
import type { Bounds } from '$lib/editor/limits';
import { LiveEdit } from '$lib/editor/liveEdit';
import { MoveQueue, type Schedule } from '$lib/editor/moveQueue';
import type { TableModel } from '$lib/table';
import { barAt, barValue } from './bars';
import { HarmonicsDrag, type BarPoint } from './drag';
import type { HarmonicsModeStore } from './mode.svelte';

export interface HarmonicsDeps {
  table: TableModel;
  bounds: Bounds;
  mode: HarmonicsModeStore;
  schedule: Schedule;
}

export class HarmonicsController {
  width = 0;
  height = 0;
  bars = 48;
  private drag: { spectra: HarmonicsDrag; live: LiveEdit } | null = null;
  private readonly moves: MoveQueue<BarPoint>;

  constructor(private readonly deps: HarmonicsDeps) {
    this.moves = new MoveQueue(deps.schedule, (points) => this.applyMoves(points));
  }

  /** The drag in progress (its held spectrum and scale draw the bars), or null. */
  get active(): HarmonicsDrag | null {
    return this.drag?.spectra ?? null;
  }

  private point(x: number, y: number): BarPoint {
    return { k: barAt(x, this.width, this.bars), value: barValue(y, this.height, this.deps.mode.mode) };
  }

  /** A left-button press at (x, y) in the bars' box; returns whether a drag started. */
  press(x: number, y: number): boolean {
    const { table, mode } = this.deps;
    if (table.current === undefined || this.width <= 0 || this.height <= 0) return false;
    this.release();
    const live = new LiveEdit(table);
    const spectra = new HarmonicsDrag(live.originals, table.selected, this.bars, mode.mode);
    this.drag = { spectra, live };
    spectra.to(this.point(x, y));
    live.publish(spectra.frames(this.deps.bounds));
    return true;
  }

  move(x: number, y: number): void {
    if (this.drag !== null) this.moves.push(this.point(x, y));
  }

  flush(): void {
    this.moves.flush();
  }

  /** Sets the harmonics passed over since the last update and rebuilds every target once. */
  private applyMoves(points: BarPoint[]): void {
    if (this.drag === null) return;
    for (const p of points) this.drag.spectra.to(p);
    this.drag.live.publish(this.drag.spectra.frames(this.deps.bounds));
  }

  release(): void {
    if (this.drag === null) return;
    this.flush();
    const { live } = this.drag;
    this.drag = null;
    live.finish();
  }
}
