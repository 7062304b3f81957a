// The page's single sound store. The shell hands it the table, the synth
// settings and the audition positions; dialogs preview with it; the keyboards,
// the audition bar and MIDI play notes through it; panels read its live
// values. Outside the plug-in it owns a Web Audio context with the
// "wavetable-osc" oscillator behind a gain stage; inside the plug-in the
// audio bridge stands in for context and node, through the same calls.
//
// Main thread only. The oscillator is reached by messages and parameters; its
// reports arrive as messages between page tasks.

import { untrack } from 'svelte';
import { SvelteSet } from 'svelte/reactivity';
import { isPlugin } from '$lib/bridge/platform';
import { notify } from '$lib/shell/toast.svelte';
import type { SynthSettings } from '$lib/synth/types';
import type { ControlValues, FrameMessage, OscMessage, ParamName } from '../../worklet/messages';
import { MipCache, tableParts, tableStartMessage, transferMessages, transferPlan, type SentTable } from './mipChains';
import { defaultModValues, modValuesOf, readModValue, type ModValues } from './modValues';
import type { OscAttachment, OscContext, OscNode, StandaloneAudio, StartStandalone } from './oscNode';
import { RestartLimit } from './restartLimit';
import { loadScanWithTransport, saveScanWithTransport } from './scanPreference';

export { modValueDefaults, noteName, type ModValues } from './modValues';
export { mipLevelCount } from './mipChains';

export type { ControlValues } from '../../worklet/messages';

export interface Position {
  x: number;
  y: number;
  z: number;
}

/** The sounding position reported by the oscillator. */
export type ScanPosition = Position;

export interface Cell {
  x: number;
  y: number;
}

interface PageTable {
  frames: readonly Float32Array[];
  rows: number;
  layers: number;
}

/** What the engine needs from its surroundings; tests give their own. */
export interface AudioServices {
  /** Inside the plug-in: the audio bridge makes the sound. */
  isPlugin: boolean;
  /** Creates the plug-in's audio bridge (registered by the plug-in session). */
  createBridge: (() => OscAttachment) | null;
  startStandalone: StartStandalone;
  now: () => number;
  log: (...args: unknown[]) => void;
}

/** Shown when the oscillator kept failing and was given up. */
export const AUDIO_STOPPED =
  'The audio stopped: the sound engine failed repeatedly. Reload the page to start it again.';

const POSITION_PARAMS = ['position', 'positionY', 'positionZ'] as const;
const RATE_PARAMS = ['scanRate', 'scanRateY', 'scanRateZ'] as const;
/** Time constants of position moves: the page's own, and the previews'. */
const MOVE_SECONDS = 0.01;
const PREVIEW_MOVE_SECONDS = 0.005;
const PREVIEW_SCAN_X = 0.2;
const PREVIEW_SCAN_Y = 0.07;
const DEFAULT_VELOCITY = 0.8;
/**
 * Frames of up to this many samples in all get their chains at once; a larger
 * new table has them computed in slices of at most SLICE_MS between page
 * tasks, so that loading or reshaping a large table never stalls the page.
 */
const CHAINS_AT_ONCE = 65536;
const SLICE_MS = 8;
/**
 * Chain samples per part of a table sent in parts (1 MB). A change of more
 * than CHAINS_AT_ONCE frame samples reaches an oscillator that takes parts
 * that way, over a few tasks.
 */
const PART_SAMPLES = 1 << 18;

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

const clamp01 = (v: number): number => (v > 0 ? (v < 1 ? v : 1) : 0);

const defaultServices = (): AudioServices => ({
  isPlugin,
  createBridge: null,
  startStandalone: async (volume) => (await import('./webAudio')).startWebAudio(volume),
  now: () => Date.now(),
  log: (...args) => console.error(...args),
});

export class AudioEngine {
  /** An oscillator node is attached. */
  running = $state(false);
  /** The most recently started note still held. */
  note = $state<number | null>(null);
  /** The audition transport plays its note. */
  transport = $state(false);
  /** Scanning is switched on. */
  scanning = $state(false);
  /** The audition bar's scan speeds (Hz). */
  scanRate = $state(0.1);
  scanRateY = $state(0);
  scanRateZ = $state(0);
  /** Scanning starts and stops with the transport. */
  scanWithTransport = $state(loadScanWithTransport());
  /** The sounding position reported by the oscillator (or the plug-in). */
  scanPosition = $state.raw<Position | null>(null);
  modValues = $state.raw<ModValues>(defaultModValues());
  /** Notes started and not yet released, in start order. */
  readonly held = new SvelteSet<number>();
  /** A dialog preview is playing. */
  previewing = $state(false);
  /** The preview cell held still instead of scanning. */
  previewHeld = $state.raw<Cell | null>(null);
  /** Gain of the output stage, read once when it is created. */
  volume = 0.3;
  /** Set when the audio was given up after repeated failures. */
  stopped = $state<string | null>(null);
  /** Tells the user about the audio: the shell's toast. */
  notify: (text: string) => void = notify;

  private readonly services: AudioServices;
  private context: OscContext | null = null;
  private node: OscNode | null = null;
  private standalone: StandaloneAudio | null = null;
  private starting: Promise<void> | null = null;
  private readonly params: Record<ParamName, number> = {
    position: 0,
    positionY: 0,
    positionZ: 0,
    scanRate: 0,
    scanRateY: 0,
    scanRateZ: 0,
  };
  private synth: SynthSettings | null = null;
  private pageTable: PageTable | null = null;
  private pendingTable: PageTable | null = null;
  private lastSent: SentTable | null = null;
  /** The table the oscillator is to get next while its chains are computed in slices. */
  private chainsFor: PageTable | null = null;
  /** Oscillator messages held back until that table has gone, so that they keep their order. */
  private outbox: OscMessage[] = [];
  private building: Promise<void> | null = null;
  private previewNote: number | null = null;
  private transportNote: number | null = null;
  /** Notes waiting for start-up: a later release or another start of the key cancels them. */
  private readonly waiting = new Map<number, number>();
  private waitTicket = 0;
  private readonly mips = new MipCache();
  private readonly restarts: RestartLimit;

  constructor(services: Partial<AudioServices> = {}) {
    this.services = { ...defaultServices(), ...services };
    this.restarts = new RestartLimit(3, 10_000, this.services.now);
  }

  /** Registers the plug-in session's bridge factory; `ensure` uses it inside the plug-in. */
  useBridge(create: () => OscAttachment): void {
    this.services.createBridge = create;
  }

  // ---- start-up --------------------------------------------------------------------

  /** Starts the engine once; later calls share the same promise. A failed start may be retried. */
  ensure(): Promise<void> {
    if (this.starting !== null) return this.starting;
    if (this.stopped !== null) return Promise.reject(new Error(this.stopped));
    if (this.services.isPlugin) {
      try {
        const create = this.services.createBridge;
        if (create === null) throw new Error('The plug-in audio bridge is not available');
        const { context, node } = create();
        this.attach(context, node);
        this.starting = Promise.resolve();
      } catch (error) {
        return Promise.reject(error);
      }
      return this.starting;
    }
    this.starting = this.startStandalone().catch((error: unknown) => {
      this.starting = null;
      throw error;
    });
    return this.starting;
  }

  private async startStandalone(): Promise<void> {
    const audio = await this.services.startStandalone(this.volume);
    this.standalone = audio;
    this.attach(audio.context, this.createNode(audio));
  }

  private createNode(audio: StandaloneAudio): OscNode {
    let node: OscNode | null = null;
    node = audio.createNode(() => {
      if (node !== null && node === this.node) this.restart();
    });
    return node;
  }

  private attach(context: OscContext, node: OscNode): void {
    this.context = context;
    this.running = true;
    const pending = this.pendingTable;
    this.pendingTable = null;
    this.adopt(node, pending);
  }

  /** Makes `node` the oscillator and gives it the table, the parameters and the settings. */
  private adopt(node: OscNode, table: PageTable | null): void {
    node.port.onmessage = (event) => this.receive(event.data);
    this.node = node;
    if (table !== null) this.transfer(table.frames, table.rows, table.layers);
    this.writeParams();
    if (this.synth !== null) this.post({ type: 'synth', synth: this.synth });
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
      default:
        break;
    }
  }

  /**
   * A new oscillator after the old one's processor died: it gets the last
   * table, the parameters, the settings and the held notes again. Restarts
   * are limited; past the limit the audio stays stopped and the user is told.
   */
  private restart(): void {
    const audio = this.standalone;
    const failed = this.node;
    if (audio === null || failed === null) return;
    audio.dropNode(failed);
    if (!this.restarts.take()) {
      this.services.log('Wavetable worklet failed again; giving up');
      this.node = null;
      this.running = false;
      this.stopped = AUDIO_STOPPED;
      this.starting = null;
      this.held.clear();
      this.note = null;
      this.transport = false;
      if (this.scanWithTransport) this.scanning = false;
      this.notify(AUDIO_STOPPED);
      return;
    }
    this.services.log('Wavetable worklet failed; restarting it');
    // The new node has no table: the last one goes again, whole (or the one
    // being prepared, when it is ready).
    const last = this.building === null ? this.lastSent : null;
    this.lastSent = null;
    this.adopt(this.createNode(audio), last);
    for (const note of this.held) this.post({ type: 'noteOn', note, velocity: DEFAULT_VELOCITY });
  }

  // ---- messages and parameters ---------------------------------------------------------

  private post(message: OscMessage): void {
    if (this.building !== null) this.outbox.push(message);
    else this.node?.port.postMessage(message);
  }

  /** Resolves once no table is being prepared and every held-back message has gone. */
  async settled(): Promise<void> {
    while (this.building !== null) await this.building;
  }

  private writeParams(): void {
    const node = this.node;
    if (node === null) return;
    for (const name of [...POSITION_PARAMS, ...RATE_PARAMS]) {
      const param = node.parameters.get(name);
      if (param !== undefined) param.value = this.params[name];
    }
  }

  /** Moves a parameter smoothly toward `value` from now. */
  private move(name: ParamName, value: number, seconds: number): void {
    const param = this.node?.parameters.get(name);
    if (param !== undefined && this.context !== null) param.setTargetAtTime(value, this.context.currentTime, seconds);
  }

  /** Sets a parameter at once. */
  private setNow(name: ParamName, value: number): void {
    const param = this.node?.parameters.get(name);
    if (param !== undefined && this.context !== null) param.setValueAtTime(value, this.context.currentTime);
  }

  private setRatesNow(x: number, y: number, z: number): void {
    this.setNow('scanRate', x);
    this.setNow('scanRateY', y);
    this.setNow('scanRateZ', z);
  }

  // ---- table and settings -----------------------------------------------------------------

  /** The synth settings to play (a plain snapshot). */
  setSynth(settings: SynthSettings): void {
    this.synth = settings;
    this.post({ type: 'synth', synth: settings });
  }

  /** The page's table; sent unless a preview plays. */
  setTable(frames: readonly Float32Array[], rows = 1, layers = 1): void {
    if (frames.length === 0) return;
    this.pageTable = { frames, rows, layers };
    // Called from the shell's effects: what is read here must not become their dependency.
    if (!untrack(() => this.previewing)) this.transfer(frames, rows, layers);
  }

  /**
   * Brings the oscillator to these frames: the whole table when its shape or
   * frame size changed, else each changed frame's chain. Kept for later while
   * no node exists (its chains are prepared meanwhile). A large new table is
   * prepared in slices first; later messages wait for it.
   */
  private transfer(frames: readonly Float32Array[], rows: number, layers: number): void {
    if (frames.length === 0) return;
    const table = { frames, rows, layers };
    if (this.node === null) this.pendingTable = table;
    if (this.building !== null || this.mips.missingSamples(frames) > CHAINS_AT_ONCE || this.goesInParts(table)) {
      // The same table asked for again (by each of a dialog's previews) changes nothing.
      const waiting = this.chainsFor;
      if (waiting === null || waiting.frames !== frames || waiting.rows !== rows || waiting.layers !== layers) this.chainsFor = table;
      this.building ??= this.prepareChains();
      return;
    }
    if (this.node !== null) this.send(table);
    this.pruneChains();
  }

  /** A change of more than CHAINS_AT_ONCE frame samples, for an oscillator that takes tables in parts. */
  private goesInParts(table: PageTable): boolean {
    if (this.node?.takesTableParts !== true) return false;
    const plan = transferPlan(this.lastSent, table.frames, table.rows, table.layers);
    return plan.indices.length * table.frames[0].length > CHAINS_AT_ONCE;
  }

  /**
   * Lets go of the chains of frames that no table the oscillator has or is to
   * get holds (the undo history keeps frames, not their chains).
   */
  private pruneChains(): void {
    this.mips.keepOnly([this.lastSent?.frames, this.chainsFor?.frames, this.pendingTable?.frames, this.pageTable?.frames]);
  }

  private send(table: PageTable): void {
    const { frames, rows, layers } = table;
    for (const message of transferMessages(this.lastSent, frames, rows, layers, (f) => this.mips.chain(f))) {
      this.node?.port.postMessage(message);
    }
    this.lastSent = { frames, n: frames[0].length, rows, layers };
  }

  /**
   * `send` with pauses between the frames' messages (each message copies a
   * chain): the oscillator takes the changed frames over a few tasks. A newer
   * table asked for meanwhile goes on from the frames sent so far.
   */
  private async sendInSlices(table: PageTable, pause: () => Promise<void>): Promise<void> {
    const node = this.node;
    if (node === null) return;
    const { frames, rows, layers } = table;
    const messages = transferMessages(this.lastSent, frames, rows, layers, (f) => this.mips.chain(f));
    if (messages.length === 0 || messages[0].type === 'table') {
      this.send(table);
      return;
    }
    // What the oscillator holds, frame by frame, as the messages go.
    const holds = [...frames];
    for (const message of messages as FrameMessage[]) holds[message.index] = this.lastSent!.frames[message.index];
    this.lastSent = { frames: holds, n: frames[0].length, rows, layers };
    for (const message of messages as FrameMessage[]) {
      node.port.postMessage(message);
      holds[message.index] = frames[message.index];
      await pause();
      if (this.node !== node) {
        // A new oscillator after a failure: it gets the whole table.
        this.chainsFor ??= table;
        return;
      }
      if (this.chainsFor !== null) return;
    }
    this.lastSent = { frames, n: frames[0].length, rows, layers };
  }

  /**
   * `send` for an oscillator that takes tables in parts: the changed frames'
   * chains in parts of PART_SAMPLES, each a new buffer handed over in a task
   * of its own, so that the oscillator's thread receives them a few at a time
   * between its render calls. It plays its table until all have come; a newer
   * table asked for meanwhile follows this one.
   */
  private async sendInParts(table: PageTable): Promise<void> {
    const node = this.node;
    if (node === null) return;
    const { frames, rows, layers } = table;
    const plan = transferPlan(this.lastSent, frames, rows, layers);
    if (plan.indices.length === 0) return;
    node.port.postMessage(tableStartMessage(frames, rows, layers, plan));
    try {
      for (const part of tableParts(frames, plan, (f) => this.mips.chain(f), PART_SAMPLES)) {
        node.port.postMessage(part, [part.indices.buffer, part.chains.buffer]);
        await nextTask();
        if (this.node !== node) {
          // A new oscillator after a failure: it gets the whole table.
          this.chainsFor ??= table;
          return;
        }
      }
      this.lastSent = { frames, n: frames[0].length, rows, layers };
    } finally {
      node.port.postMessage({ type: 'tableEnd' });
    }
  }

  /** Computes the chains of `chainsFor` (the latest table asked for) in slices, then sends it. */
  private async prepareChains(): Promise<void> {
    try {
      // Starts in a task of its own: the caller has `building` set by then,
      // and tables asked for in the same task are prepared once.
      await nextTask();
      let sliceStart = performance.now();
      const pause = async (): Promise<void> => {
        if (performance.now() - sliceStart < SLICE_MS) return;
        await nextTask();
        sliceStart = performance.now();
      };
      let table = this.chainsFor;
      while (table !== null) {
        this.pruneChains();
        for (const frame of table.frames) {
          if (this.chainsFor !== table) break;
          if (this.mips.has(frame)) continue;
          this.mips.chain(frame);
          await pause();
        }
        if (this.chainsFor === table) {
          this.chainsFor = null;
          if (this.node?.takesTableParts === true) await this.sendInParts(table);
          else await this.sendInSlices(table, pause);
        }
        table = this.chainsFor;
      }
    } catch (error) {
      this.chainsFor = null;
      this.services.log('Couldn’t prepare the table for the audio', error);
    } finally {
      this.building = null;
      this.pruneChains();
      const held = this.outbox;
      this.outbox = [];
      for (const message of held) this.post(message);
    }
  }

  // ---- positions and scanning -------------------------------------------------------------

  setPosition(value: number): void {
    this.setBase(0, value);
  }

  setPositionY(value: number): void {
    this.setBase(1, value);
  }

  setPositionZ(value: number): void {
    this.setBase(2, value);
  }

  private setBase(axis: number, value: number): void {
    const v = clamp01(value);
    this.params[POSITION_PARAMS[axis]] = v;
    this.move(POSITION_PARAMS[axis], v, MOVE_SECONDS);
  }

  setScanRate(x: number, y = 0, z = 0): void {
    this.params.scanRate = x;
    this.params.scanRateY = y;
    this.params.scanRateZ = z;
    if (!untrack(() => this.previewing)) this.setRatesNow(x, y, z);
    if (x === 0 && y === 0 && z === 0) this.scanPosition = null;
  }

  /** The sweep continues from where the user stands. */
  private scanFrom(): void {
    this.post({ type: 'scanFrom', x: this.params.position, y: this.params.positionY, z: this.params.positionZ });
  }

  toggleScan(): void {
    this.scanning = !this.scanning;
    const on = this.scanning;
    this.ensure().then(
      () => {
        if (on && this.scanning) this.scanFrom();
      },
      (error: unknown) => this.services.log('Audio failed to start', error),
    );
  }

  setScanWithTransport(on: boolean): void {
    this.scanWithTransport = on;
    saveScanWithTransport(on);
  }

  // ---- notes -----------------------------------------------------------------------------

  /** Starts a note; a release arriving while the engine starts cancels it. */
  noteOn(note: number, velocity = DEFAULT_VELOCITY): Promise<void> {
    if (this.node !== null) {
      this.startNote(note, velocity);
      return Promise.resolve();
    }
    const ticket = ++this.waitTicket;
    this.waiting.set(note, ticket);
    return this.ensure().then(
      () => {
        if (this.waiting.get(note) !== ticket) return;
        this.waiting.delete(note);
        this.startNote(note, velocity);
      },
      (error: unknown) => {
        if (this.waiting.get(note) === ticket) this.waiting.delete(note);
        throw error;
      },
    );
  }

  private startNote(note: number, velocity: number): void {
    if (this.context !== null && this.context.state === 'suspended') {
      // Resuming may need a user gesture; the note is sent either way.
      this.context.resume().catch(() => {});
    }
    this.post({ type: 'noteOn', note, velocity });
    this.held.add(note);
    this.note = note;
  }

  /** Releases a note, or every note. The transport's note stays while the transport runs. */
  noteOff(note?: number): void {
    if (note === undefined) {
      this.waiting.clear();
      this.post({ type: 'allOff' });
      this.held.clear();
    } else {
      if (this.transport && note === this.transportNote) return;
      this.release(note);
    }
    this.note = this.lastHeld();
  }

  private release(note: number): void {
    this.waiting.delete(note);
    this.post({ type: 'noteOff', note });
    this.held.delete(note);
  }

  private lastHeld(): number | null {
    let last: number | null = null;
    for (const n of this.held) last = n;
    return last;
  }

  /** Controller values: wheel, pressure, a CC with its value, bend. */
  control(values: ControlValues): Promise<void> {
    const message = { type: 'control' as const, ...values };
    if (this.node !== null) {
      this.post(message);
      return Promise.resolve();
    }
    return this.ensure().then(() => this.post(message));
  }

  // ---- transport -----------------------------------------------------------------------

  async startTransport(note: number): Promise<void> {
    if (this.transport && this.transportNote !== null && this.transportNote !== note) {
      const previous = this.transportNote;
      this.transportNote = null;
      this.release(previous);
      this.note = this.lastHeld();
    }
    this.transportNote = note;
    this.transport = true;
    try {
      await this.ensure();
      // Stopped (or restarted with another note) while the audio started: nothing to play.
      if (!this.transport || this.transportNote !== note) return;
      if (this.scanWithTransport) {
        this.scanFrom();
        this.scanning = true;
      }
      await this.noteOn(note);
      if (!this.transport || this.transportNote !== note) {
        this.release(note);
        this.note = this.lastHeld();
      }
    } catch (error) {
      this.transport = false;
      if (this.scanWithTransport) this.scanning = false;
      throw error;
    }
  }

  stopTransport(): void {
    this.transport = false;
    if (this.scanWithTransport) this.scanning = false;
    const note = this.transportNote;
    this.transportNote = null;
    if (note !== null) {
      this.release(note);
      this.note = this.lastHeld();
    }
  }

  toggleTransport(note: number): void {
    if (this.transport) {
      this.stopTransport();
      return;
    }
    this.startTransport(note).catch((error: unknown) => this.services.log('Audio failed to start', error));
  }

  // ---- previews ------------------------------------------------------------------------

  /** Plays a dialog's result: its frames replace the table until `stopPreview`. */
  async startPreview(frames: readonly Float32Array[], rows: number, note: number): Promise<void> {
    await this.ensure();
    this.previewing = true;
    this.transfer(frames, rows, 1);
    this.move('positionZ', 0, PREVIEW_MOVE_SECONDS);
    this.setRatesNow(PREVIEW_SCAN_X, rows > 1 ? PREVIEW_SCAN_Y : 0, 0);
    if (this.previewHeld !== null) this.holdPreview(this.previewHeld);
    this.previewNote = note;
    if (!this.transport) await this.noteOn(note);
  }

  updatePreview(frames: readonly Float32Array[], rows: number): void {
    if (this.previewing && frames.length > 0) this.transfer(frames, rows, 1);
  }

  /** Holds one preview cell still, or (null) resumes scanning. */
  holdPreview(cell: Cell | null): void {
    this.previewHeld = cell;
    if (!this.previewing) return;
    if (cell !== null) {
      this.setRatesNow(0, 0, 0);
      this.move('position', cell.x, PREVIEW_MOVE_SECONDS);
      this.move('positionY', cell.y, PREVIEW_MOVE_SECONDS);
      this.scanPosition = { x: cell.x, y: cell.y, z: 0 };
    } else {
      const rows = (this.chainsFor ?? this.lastSent)?.rows ?? 1;
      this.setRatesNow(PREVIEW_SCAN_X, rows > 1 ? PREVIEW_SCAN_Y : 0, 0);
    }
  }

  /** Ends the preview and restores the page's table, positions and scan speeds. */
  stopPreview(): void {
    if (!this.previewing) return;
    this.previewing = false;
    this.previewHeld = null;
    const note = this.previewNote;
    this.previewNote = null;
    if (!this.transport && note !== null) {
      this.release(note);
      this.note = this.lastHeld();
    }
    this.setRatesNow(this.params.scanRate, this.params.scanRateY, this.params.scanRateZ);
    this.move('position', this.params.position, PREVIEW_MOVE_SECONDS);
    this.move('positionY', this.params.positionY, PREVIEW_MOVE_SECONDS);
    this.move('positionZ', this.params.positionZ, PREVIEW_MOVE_SECONDS);
    if (this.pageTable !== null) this.transfer(this.pageTable.frames, this.pageTable.rows, this.pageTable.layers);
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
