// The notes the page plays through the audio engine, and its controller
// values. A note asked for before the output exists waits for start-up; a
// release (or another start of the key) meanwhile cancels it. Main thread only.

import { SvelteSet } from 'svelte/reactivity';
import type { ControlValues, OscMessage } from '../../worklet/messages';

export const DEFAULT_VELOCITY = 0.8;

/** What the notes need of the engine. */
export interface NoteLink {
  /** An output is in place: notes go at once. */
  attached(): boolean;
  /** Starts the engine (once). */
  ensure(): Promise<void>;
  /** Posts to the output, after any table still on its way. */
  post(message: OscMessage): void;
  /** Resumes an output the browser suspended. */
  wake(): void;
}

export class Notes {
  /** The most recently started note still held. */
  note = $state<number | null>(null);
  /** Notes started and not yet released, in start order. */
  readonly held = new SvelteSet<number>();
  /** Notes waiting for start-up, each with its ticket: a later release or start of the key cancels it. */
  private readonly waiting = new Map<number, number>();
  private waitTicket = 0;

  constructor(private readonly link: NoteLink) {}

  /** Starts a note; a release arriving while the engine starts cancels it. */
  start(note: number, velocity = DEFAULT_VELOCITY): Promise<void> {
    if (this.link.attached()) {
      this.play(note, velocity);
      return Promise.resolve();
    }
    const ticket = ++this.waitTicket;
    this.waiting.set(note, ticket);
    return this.link.ensure().then(
      () => {
        if (this.waiting.get(note) !== ticket) return;
        this.waiting.delete(note);
        this.play(note, velocity);
      },
      (error: unknown) => {
        if (this.waiting.get(note) === ticket) this.waiting.delete(note);
        throw error;
      },
    );
  }

  /** Releases a note; `note` becomes the last one still held. */
  release(note: number): void {
    this.waiting.delete(note);
    this.link.post({ type: 'noteOff', note });
    this.held.delete(note);
    this.note = this.lastHeld();
  }

  /** Releases every note, and every note still waiting. */
  releaseAll(): void {
    this.waiting.clear();
    this.link.post({ type: 'allOff' });
    this.held.clear();
    this.note = null;
  }

  /** Starts the held notes again on a new output. */
  replay(): void {
    for (const note of this.held) this.link.post({ type: 'noteOn', note, velocity: DEFAULT_VELOCITY });
  }

  /** Forgets the held notes (the output is gone). */
  forget(): void {
    this.held.clear();
    this.note = null;
  }

  /** Controller values: wheel, pressure, a CC with its value, bend. */
  control(values: ControlValues): Promise<void> {
    const message = { type: 'control' as const, ...values };
    if (this.link.attached()) {
      this.link.post(message);
      return Promise.resolve();
    }
    return this.link.ensure().then(() => this.link.post(message));
  }

  private play(note: number, velocity: number): void {
    // Resuming may need a user gesture; the note is sent either way.
    this.link.wake();
    this.link.post({ type: 'noteOn', note, velocity });
    this.held.add(note);
    this.note = note;
  }

  private lastHeld(): number | null {
    let last: number | null = null;
    for (const n of this.held) last = n;
    return last;
  }
}
