// Where MIDI messages come from: the browser's Web MIDI inputs, or the
// stand-alone desktop application's MIDI commands (through the platform
// adapter). Both list inputs by name and listen to a choice of them.
import type { Platform } from '$lib/platform';

/** One message as bytes [status, data1, data2], with the input it came from. */
export type MidiListener = (bytes: number[], source: string) => void;

/** The inputs found and the ones now listened to. */
export interface MidiListening {
  inputs: string[];
  listening: string[];
  /** Ids of the inputs listened to (notes from any other input are released). */
  sources: string[];
}

export interface MidiSource {
  /** Opens MIDI once; `changed` is called whenever the set of devices changes. */
  open(listener: MidiListener, changed: () => void): Promise<void>;
  /** Lists the inputs and listens to `choice`: "all", "off" or one input's name. */
  listen(choice: string): Promise<MidiListening>;
}

/** The name shown for an input that has none. */
export const unnamedInput = 'MIDI input';

/** What a choice of "all", "off" or one name listens to. */
export function chosen(choice: string, name: string): boolean {
  return choice === 'all' || (choice !== 'off' && choice === name);
}

// ---- browser ------------------------------------------------------------------------

/** The parts of the Web MIDI objects the page uses (a fake in tests gives the same). */
export interface WebMidiInput {
  id: string;
  name?: string | null;
  onmidimessage: ((event: { data: Uint8Array | null }) => void) | null;
}

export interface WebMidiAccess {
  inputs: { forEach(callback: (input: WebMidiInput) => void): void };
  onstatechange: ((event: unknown) => void) | null;
}

export type RequestMidiAccess = () => Promise<WebMidiAccess>;

/** The browser's request for MIDI access, or null when it offers none. */
export function browserMidiRequest(): RequestMidiAccess | null {
  const nav = typeof navigator === 'undefined' ? undefined : (navigator as Navigator & { requestMIDIAccess?: unknown });
  if (nav === undefined || typeof nav.requestMIDIAccess !== 'function') return null;
  const request = nav.requestMIDIAccess as (options?: { sysex?: boolean }) => Promise<WebMidiAccess>;
  return () => request.call(nav, { sysex: false });
}

function inputsOf(access: WebMidiAccess): WebMidiInput[] {
  const list: WebMidiInput[] = [];
  access.inputs.forEach((input) => list.push(input));
  return list;
}

const nameOf = (input: WebMidiInput): string => (typeof input.name === 'string' && input.name !== '' ? input.name : unnamedInput);

/** Ids and names of the inputs, to tell when the set of devices changed. */
const deviceSet = (access: WebMidiAccess): string => JSON.stringify(inputsOf(access).map((input) => [input.id, nameOf(input)]));

export function webMidiSource(request: RequestMidiAccess): MidiSource {
  let access: WebMidiAccess | null = null;
  let onMessage: MidiListener = () => {};
  return {
    async open(listener, changed) {
      onMessage = listener;
      if (access !== null) return;
      const opened = await request();
      access = opened;
      let devices = deviceSet(opened);
      // Listening opens a port, which also reports a state change: only a
      // different set of devices counts.
      opened.onstatechange = () => {
        const now = deviceSet(opened);
        if (now === devices) return;
        devices = now;
        changed();
      };
    },
    async listen(choice) {
      const result: MidiListening = { inputs: [], listening: [], sources: [] };
      if (access === null) return result;
      for (const input of inputsOf(access)) {
        const name = nameOf(input);
        result.inputs.push(name);
        if (chosen(choice, name)) {
          const id = input.id;
          input.onmidimessage = (event) => {
            if (event.data) onMessage(Array.from(event.data), id);
          };
          result.listening.push(name);
          result.sources.push(id);
        } else {
          input.onmidimessage = null;
        }
      }
      return result;
    },
  };
}

// ---- desktop application ----------------------------------------------------------------

/**
 * The desktop application does not say which input a message came from: its
 * messages count as one source named after the inputs listened to, so that
 * listening to fewer inputs releases the notes they were holding.
 */
const desktopSourceOf = (listening: readonly string[]): string => `desktop:${JSON.stringify(listening)}`;

export function desktopMidiSource(platform: Platform): MidiSource {
  let subscribed = false;
  let source = desktopSourceOf([]);
  let onMessage: MidiListener = () => {};
  return {
    async open(listener) {
      onMessage = listener;
      if (subscribed) return;
      await platform.onMidi((bytes) => onMessage(bytes, source));
      subscribed = true;
    },
    async listen(choice) {
      const inputs = await platform.midiInputs();
      if (choice === 'off') {
        await platform.midiStop();
        source = desktopSourceOf([]);
        return { inputs, listening: [], sources: [] };
      }
      const listening = await platform.midiListen(choice === 'all' ? [] : [choice]);
      source = desktopSourceOf(listening);
      return { inputs, listening, sources: [source] };
    },
  };
}
