// Dialog previews: a dialog's result plays in place of the page's table,
// scanning by itself or held on one cell, until it is stopped; then the
// page's table, positions and scan speeds come back. Main thread only.

import type { Notes } from './notes.svelte';
import type { OscParams } from './oscParams';
import type { TableTransfer } from './tableTransfer';
import type { Transport } from './transport.svelte';

export interface Position {
  x: number;
  y: number;
  z: number;
}

export interface Cell {
  x: number;
  y: number;
}

/** Time constant of the previews' position moves. */
const PREVIEW_MOVE_SECONDS = 0.005;
const PREVIEW_SCAN_X = 0.2;
const PREVIEW_SCAN_Y = 0.07;

/** What previews need of the engine. */
export interface PreviewLink {
  ensure(): Promise<void>;
  tables: TableTransfer;
  params: OscParams;
  notes: Notes;
  transport: Transport;
  /** Shows where the preview sounds (the engine's scan position). */
  show(position: Position): void;
}

export class Previews {
  /** A dialog preview is playing. */
  previewing = $state(false);
  /** The preview cell held still instead of scanning. */
  held = $state.raw<Cell | null>(null);
  private note: number | null = null;

  constructor(private readonly link: PreviewLink) {}

  /** Plays a dialog's result: its frames replace the table until `stop`. */
  async start(frames: readonly Float32Array[], rows: number, note: number): Promise<void> {
    const { tables, params, notes, transport } = this.link;
    await this.link.ensure();
    this.previewing = true;
    tables.transfer(frames, rows, 1);
    params.move('positionZ', 0, PREVIEW_MOVE_SECONDS);
    this.scan(rows);
    if (this.held !== null) this.hold(this.held);
    this.note = note;
    if (!transport.running) await notes.start(note);
  }

  update(frames: readonly Float32Array[], rows: number): void {
    if (this.previewing && frames.length > 0) this.link.tables.transfer(frames, rows, 1);
  }

  /** Holds one preview cell still, or (null) resumes scanning. */
  hold(cell: Cell | null): void {
    this.held = cell;
    if (!this.previewing) return;
    const { params } = this.link;
    if (cell !== null) {
      params.setRatesNow(0, 0, 0);
      params.move('position', cell.x, PREVIEW_MOVE_SECONDS);
      params.move('positionY', cell.y, PREVIEW_MOVE_SECONDS);
      this.link.show({ x: cell.x, y: cell.y, z: 0 });
    } else {
      this.scan(this.link.tables.latestRows());
    }
  }

  /** Ends the preview and restores the page's table, positions and scan speeds. */
  stop(): void {
    if (!this.previewing) return;
    const { tables, params, notes, transport } = this.link;
    this.previewing = false;
    this.held = null;
    const note = this.note;
    this.note = null;
    if (!transport.running && note !== null) notes.release(note);
    params.restore(PREVIEW_MOVE_SECONDS);
    if (tables.page !== null) tables.transfer(tables.page.frames, tables.page.rows, tables.page.layers);
  }

  /** The preview's own scan: across X, and slowly down the rows of a table that has them. */
  private scan(rows: number): void {
    this.link.params.setRatesNow(PREVIEW_SCAN_X, rows > 1 ? PREVIEW_SCAN_Y : 0, 0);
  }
}
