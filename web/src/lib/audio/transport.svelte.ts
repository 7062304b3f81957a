// The audition transport, which holds one note while it runs, and scanning,
// which can start and stop with it. Main thread only.

import type { Notes } from './notes.svelte';
import { loadScanWithTransport, saveScanWithTransport } from './scanPreference';

/** What the transport needs of the engine. */
export interface TransportLink {
  notes: Notes;
  ensure(): Promise<void>;
  /** Sends the scan's start: the sweep continues from the base positions. */
  scanFrom(): void;
  log(...args: unknown[]): void;
}

export class Transport {
  /** The transport plays its note. */
  running = $state(false);
  /** Scanning is switched on. */
  scanning = $state(false);
  /** Scanning starts and stops with the transport. */
  scanWithTransport = $state(loadScanWithTransport());
  private note: number | null = null;

  constructor(private readonly link: TransportLink) {}

  /** The transport runs and holds this note. */
  holds(note: number): boolean {
    return this.running && note === this.note;
  }

  async start(note: number): Promise<void> {
    const { notes } = this.link;
    if (this.running && this.note !== null && this.note !== note) {
      const previous = this.note;
      this.note = null;
      notes.release(previous);
    }
    this.note = note;
    this.running = true;
    try {
      await this.link.ensure();
      // Stopped (or restarted with another note) while the audio started: nothing to play.
      if (!this.running || this.note !== note) return;
      if (this.scanWithTransport) {
        this.link.scanFrom();
        this.scanning = true;
      }
      await notes.start(note);
      if (!this.running || this.note !== note) notes.release(note);
    } catch (error) {
      this.halt();
      throw error;
    }
  }

  stop(): void {
    this.halt();
    const note = this.note;
    this.note = null;
    if (note !== null) this.link.notes.release(note);
  }

  toggle(note: number): void {
    if (this.running) {
      this.stop();
      return;
    }
    this.start(note).catch((error: unknown) => this.link.log('Audio failed to start', error));
  }

  toggleScan(): void {
    this.scanning = !this.scanning;
    const on = this.scanning;
    this.link.ensure().then(
      () => {
        if (on && this.scanning) this.link.scanFrom();
      },
      (error: unknown) => this.link.log('Audio failed to start', error),
    );
  }

  setScanWithTransport(on: boolean): void {
    this.scanWithTransport = on;
    saveScanWithTransport(on);
  }

  /** Stops without letting go of the note (the output is gone, or never started). */
  halt(): void {
    this.running = false;
    if (this.scanWithTransport) this.scanning = false;
  }
}
