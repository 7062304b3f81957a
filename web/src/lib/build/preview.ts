// Holding a dialog's preview on one place through the page audio engine, starting
// the preview (note 48) when it is not playing. Starting the engine can take a while
// (the first time it builds its audio graph): a second start meanwhile is not issued,
// the newest frames are sent once it plays, and a stop asked for meanwhile ends it as
// soon as it has started.
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import type { Frame } from '$lib/table/frames';

export const previewNote = 48;

type Cell = { x: number; y: number };

/** The calls of the page audio engine that a preview uses. */
export interface PreviewEngine {
  readonly previewing: boolean;
  startPreview(frames: Frame[], rows: number, note: number): Promise<void>;
  updatePreview(frames: Frame[], rows: number): void;
  holdPreview(cell: Cell | null): void;
  stopPreview(): void;
}

export class DialogPreview {
  #engine: PreviewEngine;
  #starting = false;
  #wanted = false;
  #latest: { frames: Frame[]; rows: number } | null = null;

  constructor(engine: PreviewEngine) {
    this.#engine = engine;
  }

  /** Playing, or about to. */
  get active(): boolean {
    return this.#engine.previewing || (this.#starting && this.#wanted);
  }

  start(frames: Frame[], rows: number): void {
    if (frames.length === 0) return;
    this.#wanted = true;
    this.#latest = { frames, rows };
    if (this.#starting || this.#engine.previewing) return;
    this.#starting = true;
    this.#engine
      .startPreview(frames, rows, previewNote)
      .catch((error: unknown) => console.warn('Audio failed to start', error))
      .finally(() => {
        this.#starting = false;
        if (!this.#wanted) this.#engine.stopPreview();
        else if (this.#latest !== null && this.#latest.frames !== frames) this.update(this.#latest.frames, this.#latest.rows);
      });
  }

  /** A new result: it replaces the one that plays (or is about to). */
  update(frames: Frame[], rows: number): void {
    this.#latest = { frames, rows };
    if (this.#engine.previewing && frames.length > 0) this.#engine.updatePreview(frames, rows);
  }

  /** Holds the preview on a place (starting it when it is not playing), or resumes scanning with null. */
  hold(cell: Cell | null, frames: Frame[], rows: number): void {
    this.#engine.holdPreview(cell);
    if (cell !== null && !this.active) this.start(frames, rows);
  }

  stop(): void {
    this.#wanted = false;
    this.#engine.stopPreview();
  }
}

/** The page's dialog preview. */
export const dialogPreview = new DialogPreview(audioEngine);
