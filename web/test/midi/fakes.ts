// Stand-ins for MIDI tests: a recording engine, local storage, and a Web MIDI
// access object whose inputs the test plugs in and out.
import type { MidiEngine } from '$lib/midi/midiInput.svelte';
import type { MidiControlValues } from '$lib/midi/midiMessages';
import type { WebMidiAccess, WebMidiInput } from '$lib/midi/midiSources';

export type EngineCall = ['noteOn', number, number] | ['noteOff', number | undefined] | ['control', MidiControlValues];

export function recordingEngine(): MidiEngine & { calls: EngineCall[] } {
  const calls: EngineCall[] = [];
  return {
    calls,
    async noteOn(note, velocity = 0.8) {
      calls.push(['noteOn', note, velocity]);
    },
    noteOff(note) {
      calls.push(['noteOff', note]);
    },
    async control(values) {
      calls.push(['control', values]);
    },
  };
}

export function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (i) => [...items.keys()][i] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}

export interface FakeAccess extends WebMidiAccess {
  list: WebMidiInput[];
  /** Plugs an input in or out and reports the change as the browser does. */
  plug(input: WebMidiInput): void;
  unplug(id: string): void;
  /** Delivers a message from an input, if something listens to it. */
  send(id: string, bytes: number[]): void;
}

export function fakeAccess(names: (string | null)[]): FakeAccess {
  const list: WebMidiInput[] = names.map((name, i) => ({ id: `in-${i}`, name, onmidimessage: null }));
  const access: FakeAccess = {
    list,
    inputs: { forEach: (callback) => list.forEach(callback) },
    onstatechange: null,
    plug(input) {
      list.push(input);
      access.onstatechange?.({});
    },
    unplug(id) {
      const at = list.findIndex((input) => input.id === id);
      if (at >= 0) list.splice(at, 1);
      access.onstatechange?.({});
    },
    send(id, bytes) {
      list.find((input) => input.id === id)?.onmidimessage?.({ data: Uint8Array.from(bytes) });
    },
  };
  return access;
}
