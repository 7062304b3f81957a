// The page's single sound store. The shell hands it the table, the synth
// settings and the audition positions; dialogs preview with it; the keyboards,
// the audition bar and MIDI play notes through it; panels read its live
// values. Its output (audioOutput.ts) is, outside the plug-in, the
// "wavetable-osc" oscillator in a Web Audio context behind a gain stage, and
// inside it the audio bridge, driven through the same calls. The work is done
// by one part per concern: start-up and restarts, table transfer, the
// oscillator's parameters, notes, the transport and scanning, and previews.
//
// Main thread only. The oscillator is reached by messages and parameters; its
// reports arrive as messages between page tasks.

import { untrack } from 'svelte';
import type { SvelteSet } from 'svelte/reactivity';
import { notify } from '$lib/ui/toast.svelte';
import type { SynthSettings } from '$lib/synth/types';
import type { ControlValues } from '../../worklet/messages';
import type { AudioOutput } from './audioOutput';
import { MipCache } from './mipChains';
import { defaultModValues, modValuesOf, readModValue, type ModValues } from './modValues';
import { DEFAULT_VELOCITY, Notes } from './notes.svelte';
import type { OscAttachment } from './oscNode';
import { OscParams } from './oscParams';
import { AUDIO_STOPPED, defaultServices, OutputStarter, type AudioServices } from './outputStart.svelte';
import { Previews, type Cell, type Position } from './previews.svelte';
import { TableTransfer } from './tableTransfer';
import { Transport } from './transport.svelte';

export { modValueDefaults, noteName, type ModValues } from './modValues';
export { mipLevelCount } from './mipChains';
export { AUDIO_STOPPED, type AudioServices } from './outputStart.svelte';
export type { Cell, Position } from './previews.svelte';
export type { ControlValues } from '../../worklet/messages';

/** The sounding position reported by the oscillator. */
export type ScanPosition = Position;

export class AudioEngine {
  /** An output is attached. */
  running = $state(false);
  /** The audition bar's scan speeds (Hz). */
  scanRate = $state(0.1);
  scanRateY = $state(0);
  scanRateZ = $state(0);
  /** The sounding position reported by the oscillator (or the plug-in). */
  scanPosition = $state.raw<Position | null>(null);
  modValues = $state.raw<ModValues>(defaultModValues());
  /** Gain of the output stage, read once when it is created. */
  volume = 0.3;
  /** Tells the user about the audio: the shell's toast. */
  notify: (text: string) => void = notify;

  private readonly services: AudioServices;
  private output: AudioOutput | null = null;
  private synth: SynthSettings | null = null;
  private readonly mips = new MipCache();
  private readonly starter: OutputStarter;
  private readonly tables: TableTransfer;
  private readonly params = new OscParams(() => this.output);
  private readonly notes: Notes;
  private readonly transportPart: Transport;
  private readonly previews: Previews;

  constructor(services: Partial<AudioServices> = {}) {
    this.services = { ...defaultServices(), ...services };
    const { log } = this.services;
    this.starter = new OutputStarter(this.services, {
      attached: (output, restarted) => this.attach(output, restarted),
      gaveUp: () => this.gaveUp(),
    });
    // Inside the plug-in the outputs take samples: no chains are computed for them.
    this.tables = new TableTransfer(() => this.output, this.mips, !this.services.isPlugin, log);
    const ensure = () => this.ensure();
    this.notes = new Notes({
      attached: () => this.output !== null,
      ensure,
      post: (message) => this.tables.post(message),
      wake: () => this.output?.wake(),
    });
    this.transportPart = new Transport({ notes: this.notes, ensure, scanFrom: () => this.tables.post(this.params.scanFrom()), log });
    this.previews = new Previews({
      ensure,
      tables: this.tables,
      params: this.params,
      notes: this.notes,
      transport: this.transportPart,
      show: (position) => (this.scanPosition = position),
    });
  }

  // ---- what the parts keep, as the page reads it ------------------------------------------

  /** The most recently started note still held. */
  get note(): number | null {
    return this.notes.note;
  }
  /** Notes started and not yet released, in start order. */
  get held(): SvelteSet<number> {
    return this.notes.held;
  }
  /** The audition transport plays its note. */
  get transport(): boolean {
    return this.transportPart.running;
  }
  /** Scanning is switched on. */
  get scanning(): boolean {
    return this.transportPart.scanning;
  }
  /** Scanning starts and stops with the transport. */
  get scanWithTransport(): boolean {
    return this.transportPart.scanWithTransport;
  }
  /** A dialog preview is playing. */
  get previewing(): boolean {
    return this.previews.previewing;
  }
  /** The preview cell held still instead of scanning. */
  get previewHeld(): Cell | null {
    return this.previews.held;
  }
  /** Set when the audio was given up after repeated failures. */
  get stopped(): string | null {
    return this.starter.stopped;
  }

  // ---- start-up ------------------------------------------------------------------------

  /** Registers the plug-in session's bridge factory; `ensure` uses it inside the plug-in. */
  useBridge(create: () => OscAttachment): void {
    this.starter.useBridge(create);
  }

  /** Starts the engine once; later calls share the same promise. A failed start may be retried. */
  ensure(): Promise<void> {
    return this.starter.ensure(this.volume);
  }

  /** Resolves once no table is being prepared and every held-back message has gone. */
  settled(): Promise<void> {
    return this.tables.settled();
  }

  /** A new output (the first, or one after a failure) gets the table, the parameters, the settings and the held notes. */
  private attach(output: AudioOutput, restarted: boolean): void {
    this.running = true;
    output.listen((report) => this.receive(report));
    this.output = output;
    if (restarted) this.tables.replaced();
    else this.tables.attached();
    this.params.writeAll(output);
    if (this.synth !== null) this.tables.post({ type: 'synth', synth: this.synth });
    if (restarted) this.notes.replay();
  }

  /** The output kept failing: the audio stays stopped and the user is told. */
  private gaveUp(): void {
    this.output = null;
    this.running = false;
    this.notes.forget();
    this.transportPart.halt();
    this.notify(AUDIO_STOPPED);
  }

  private receive(data: unknown): void {
    if (typeof data !== 'object' || data === null) return;
    const message = data as Record<string, unknown>;
    switch (message.type) {
      case 'position':
        this.scanPosition = { x: Number(message.x), y: Number(message.y), z: Number(message.z) };
        break;
      case 'mod':
        this.modValues = modValuesOf(message);
        break;
      case 'error':
        this.services.log('Wavetable worklet error:', message.message);
        break;
      case 'spare':
        this.tables.spare(message.buffers);
        break;
      default:
        break;
    }
  }

  // ---- table and settings -----------------------------------------------------------------

  /** The synth settings to play (a plain snapshot). */
  setSynth(settings: SynthSettings): void {
    this.synth = settings;
    this.tables.post({ type: 'synth', synth: settings });
  }

  /** The page's table; sent unless a preview plays. */
  setTable(frames: readonly Float32Array[], rows = 1, layers = 1): void {
    if (frames.length === 0) return;
    this.tables.page = { frames, rows, layers };
    // Called from the shell's effects: what is read here must not become their dependency.
    if (!untrack(() => this.previewing)) this.tables.transfer(frames, rows, layers);
  }

  // ---- positions and scanning -------------------------------------------------------------

  setPosition(value: number): void {
    this.params.setBase(0, value);
  }

  setPositionY(value: number): void {
    this.params.setBase(1, value);
  }

  setPositionZ(value: number): void {
    this.params.setBase(2, value);
  }

  setScanRate(x: number, y = 0, z = 0): void {
    this.params.setRates(
      x,
      y,
      z,
      untrack(() => this.previewing),
    );
    if (x === 0 && y === 0 && z === 0) this.scanPosition = null;
  }

  toggleScan(): void {
    this.transportPart.toggleScan();
  }

  setScanWithTransport(on: boolean): void {
    this.transportPart.setScanWithTransport(on);
  }

  // ---- notes and the transport -------------------------------------------------------------

  /** Starts a note; a release arriving while the engine starts cancels it. */
  noteOn(note: number, velocity = DEFAULT_VELOCITY): Promise<void> {
    return this.notes.start(note, velocity);
  }

  /** Releases a note, or every note. The transport's note stays while the transport runs. */
  noteOff(note?: number): void {
    if (note === undefined) this.notes.releaseAll();
    else if (!this.transportPart.holds(note)) this.notes.release(note);
  }

  /** Controller values: wheel, pressure, a CC with its value, bend. */
  control(values: ControlValues): Promise<void> {
    return this.notes.control(values);
  }

  startTransport(note: number): Promise<void> {
    return this.transportPart.start(note);
  }

  stopTransport(): void {
    this.transportPart.stop();
  }

  toggleTransport(note: number): void {
    this.transportPart.toggle(note);
  }

  // ---- previews ------------------------------------------------------------------------

  /** Plays a dialog's result: its frames replace the table until `stopPreview`. */
  startPreview(frames: readonly Float32Array[], rows: number, note: number): Promise<void> {
    return this.previews.start(frames, rows, note);
  }

  updatePreview(frames: readonly Float32Array[], rows: number): void {
    this.previews.update(frames, rows);
  }

  /** Holds one preview cell still, or (null) resumes scanning. */
  holdPreview(cell: Cell | null): void {
    this.previews.hold(cell);
  }

  /** Ends the preview and restores the page's table, positions and scan speeds. */
  stopPreview(): void {
    this.previews.stop();
  }

  /** The live value of a modulation source ("lfo0", "env", "cc2", ...). */
  modValue(id: string): number {
    return readModValue(this.modValues, id);
  }
}

export const audioEngine = new AudioEngine();

/** The live value of a modulation source of the page's engine. */
export function modValue(id: string): number {
  return audioEngine.modValue(id);
}
