// MIDI input of the stand-alone page: the device choice, the messages that
// play the audio engine, and the learned controls that move the audition
// positions. The choice is kept under "lumentide.midi", the learned map under
// "lumentide.midiMap". Page thread only.
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import { isDesktopApp } from '$lib/bridge/platform';
import { platform } from '$lib/platform';
import { readPref, writePref } from '$lib/theme/prefs';
import { axes, emptyMidiMap, parseMidiMap, sameControl, type Axis, type MidiControl, type MidiMap } from './controls';
import { MidiParser, type MidiActions, type MidiControlValues } from './midiMessages';
import { browserMidiRequest, desktopMidiSource, webMidiSource, type MidiSource } from './midiSources';

export type { Axis, MidiControl, MidiMap } from './controls';
export { midiControlLabel } from './controls';

/** Learned MIDI controls moving the audition positions: each axis's value and its move count. */
export const midiAxisValues = $state({
  x: { value: 0, n: 0 },
  y: { value: 0, n: 0 },
  z: { value: 0, n: 0 },
});

const choicePref = 'midi';
const mapPref = 'midiMap';
/** Longest device name kept as a stored choice. */
const choiceMaxLength = 256;

/** What MIDI plays: the page's audio engine. */
export interface MidiEngine {
  noteOn(note: number, velocity?: number): Promise<void>;
  noteOff(note?: number): void;
  control(values: MidiControlValues): Promise<void>;
}

export interface MidiServices {
  engine: MidiEngine;
  /** The source of messages, or null when neither the desktop app nor the browser offers MIDI. */
  source: MidiSource | null;
  /** Warnings ("MIDI unavailable: ..."). */
  warn: (text: string) => void;
}

function storedChoice(): string {
  const text = readPref(choicePref);
  return text !== null && text !== '' && text.length <= choiceMaxLength ? text : 'all';
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const clamp01 = (v: number): number => (v > 0 ? (v < 1 ? v : 1) : 0);

function defaultServices(): MidiServices {
  const request = browserMidiRequest();
  return {
    engine: audioEngine,
    source: isDesktopApp ? desktopMidiSource(platform) : request !== null ? webMidiSource(request) : null,
    warn: (text) => console.warn(text),
  };
}

export class MidiInput {
  /** MIDI inputs found. */
  inputs = $state<string[]>([]);
  /** "all", "off" or one device name. */
  choice = $state(storedChoice());
  /** Inputs being listened to. */
  listening = $state<string[]>([]);
  /** Last note-on received. */
  lastNote = $state<number | null>(null);
  /** The desktop app, or a browser offering MIDI access. */
  readonly available: boolean;
  /** Why MIDI failed to open. */
  error = $state<string | null>(null);
  /** Controls that drive the audition positions. */
  map = $state<MidiMap>(parseMidiMap(readPref(mapPref)));
  /** Axis waiting for a control. */
  learning = $state<Axis | null>(null);

  private readonly services: MidiServices;
  private readonly parser = new MidiParser();
  private started: Promise<void> | null = null;
  /** Refreshes run one after another. */
  private queue: Promise<void> = Promise.resolve();
  /** Notes held by each input, so that an input no longer listened to lets its notes go. */
  private readonly held = new Map<string, Set<number>>();
  /** The message actions of each input (messages from no named input use ""). */
  private readonly actions = new Map<string, MidiActions>();

  constructor(services: Partial<MidiServices> = {}) {
    this.services = { ...defaultServices(), ...services };
    this.available = this.services.source !== null;
  }

  /** Opens MIDI and listens (once; later calls share the first). */
  start(): Promise<void> {
    if (!this.available) return Promise.resolve();
    this.started ??= this.open();
    return this.started;
  }

  private async open(): Promise<void> {
    const source = this.services.source;
    if (source === null) return;
    try {
      await source.open(
        (bytes, from) => this.handle(bytes, from),
        () => void this.refresh(),
      );
    } catch (error) {
      this.fail(error);
      // A later refresh (the refresh button) tries again.
      this.started = null;
      return;
    }
    await this.refresh();
  }

  /** Lists the inputs again and listens according to `choice`. */
  refresh(): Promise<void> {
    const run = this.queue.then(() => this.listenNow());
    this.queue = run.catch(() => {});
    return run;
  }

  private async listenNow(): Promise<void> {
    const source = this.services.source;
    if (source === null) return;
    this.error = null;
    if (this.started === null) {
      // MIDI never opened (refused earlier): try again from the start.
      this.started = this.open();
      return;
    }
    try {
      const result = await source.listen(this.choice);
      this.inputs = result.inputs;
      this.listening = result.listening;
      this.releaseOthers(result.sources);
    } catch (error) {
      this.fail(error);
    }
  }

  /** Stores the choice and listens again. */
  choose(choice: string): Promise<void> {
    this.choice = choice;
    writePref(choicePref, choice);
    return this.refresh();
  }

  /** Starts learning for the axis, or stops when it is already learning. */
  learn(axis: Axis): void {
    this.learning = this.learning === axis ? null : axis;
  }

  /** Forgets the axis's control. */
  unmap(axis: Axis): void {
    this.map[axis] = null;
    this.saveMap();
  }

  /** Acts on one message [status, data1, data2]; `source` names the input it came from. */
  handle(bytes: readonly number[], source = ''): void {
    let actions = this.actions.get(source);
    if (actions === undefined) this.actions.set(source, (actions = this.actionsFor(source)));
    this.parser.handle(bytes, actions);
  }

  private actionsFor(source: string): MidiActions {
    const engine = this.services.engine;
    const warn = (error: unknown) => this.services.warn(`Audio failed to start: ${errorText(error)}`);
    return {
      noteOn: (note, velocity) => {
        this.lastNote = note;
        this.hold(source, note);
        engine.noteOn(note, velocity).catch(warn);
      },
      noteOff: (note) => {
        if (note === undefined) this.held.clear();
        else this.held.get(source)?.delete(note);
        engine.noteOff(note);
      },
      control: (values) => void engine.control(values).catch(warn),
      learnOrMove: (control, value) => this.learnOrMove(control, value),
      isMapped: (control) => axes.some((axis) => sameControl(this.map[axis], control)),
    };
  }

  private hold(source: string, note: number): void {
    let notes = this.held.get(source);
    if (notes === undefined) this.held.set(source, (notes = new Set()));
    notes.add(note);
  }

  /** Releases the notes of every input that is no longer listened to. */
  private releaseOthers(sources: readonly string[]): void {
    for (const [source, notes] of [...this.held]) {
      if (source === '' || sources.includes(source)) continue;
      this.held.delete(source);
      for (const note of notes) this.services.engine.noteOff(note);
    }
  }

  /** Learns the control for the waiting axis, then moves every axis that has it. */
  private learnOrMove(control: MidiControl, value: number): boolean {
    const learning = this.learning;
    if (learning !== null) {
      for (const axis of axes) if (sameControl(this.map[axis], control)) this.map[axis] = null;
      this.map[learning] = control;
      this.learning = null;
      this.saveMap();
    }
    let took = false;
    for (const axis of axes) {
      if (!sameControl(this.map[axis], control)) continue;
      const moved = midiAxisValues[axis];
      midiAxisValues[axis] = { value: clamp01(value), n: moved.n + 1 };
      took = true;
    }
    return took;
  }

  private saveMap(): void {
    const map = emptyMidiMap();
    for (const axis of axes) map[axis] = this.map[axis];
    writePref(mapPref, JSON.stringify(map));
  }

  private fail(error: unknown): void {
    const text = errorText(error);
    this.error = text;
    this.services.warn(`MIDI unavailable: ${text}`);
  }
}

export const midiInput = new MidiInput();
