// MIDI input: messages to notes and controls, learning, the stored choice and
// map, and listening through the browser's Web MIDI or the desktop app.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeDesktop } from '$lib/platform/fake';
import { desktopPlatform } from '$lib/platform/desktop';
import { MidiInput, midiAxisValues } from '$lib/midi/midiInput.svelte';
import { parseMidiMap } from '$lib/midi/controls';
import { desktopMidiSource, webMidiSource, type MidiSource } from '$lib/midi/midiSources';
import { fakeAccess, memoryStorage, recordingEngine, type EngineCall } from './fakes';

let storage: Storage;
beforeEach(() => {
  storage = memoryStorage();
  vi.stubGlobal('localStorage', storage);
});
afterEach(() => vi.unstubAllGlobals());

const never: MidiSource = { open: () => new Promise(() => {}), listen: async () => ({ inputs: [], listening: [], sources: [] }) };

function withEngine(source: MidiSource | null = never) {
  const engine = recordingEngine();
  const warnings: string[] = [];
  const midi = new MidiInput({ engine, source, warn: (t) => warnings.push(t) });
  return { midi, engine, warnings };
}

const controls = (calls: EngineCall[]) => calls.filter((c) => c[0] === 'control').map((c) => c[1]);
const moves = () => ({ x: midiAxisValues.x.n, y: midiAxisValues.y.n, z: midiAxisValues.z.n });

describe('messages', () => {
  it.each<[string, number[][], EngineCall[]]>([
    ['note on, any channel', [[0x93, 60, 127]], [['noteOn', 60, 1]]],
    ['note on at velocity 0 releases', [[0x90, 60, 0]], [['noteOff', 60]]],
    ['note off', [[0x80, 61, 40]], [['noteOff', 61]]],
    ['controller 123 releases every note', [[0xb0, 123, 0]], [['noteOff', undefined]]],
    ['controller 120 releases every note', [[0xb5, 120, 0]], [['noteOff', undefined]]],
    [
      'controller 1: its value, then the wheel',
      [[0xb0, 1, 127]],
      [
        ['control', { cc: 1, value: 1 }],
        ['control', { wheel: 1 }],
      ],
    ],
    [
      'controller 1 then 33: the fine wheel from both bytes',
      [
        [0xb0, 1, 127],
        [0xb0, 33, 127],
      ],
      [
        ['control', { cc: 1, value: 1 }],
        ['control', { wheel: 1 }],
        ['control', { cc: 1, value: 1, wheel: 1 }],
      ],
    ],
    [
      'controller 7 pairs with 39',
      [
        [0xb0, 7, 64],
        [0xb0, 39, 0],
      ],
      [
        ['control', { cc: 7, value: 64 / 127 }],
        ['control', { cc: 7, value: (128 * 64) / 16383 }],
      ],
    ],
    ['controller 74', [[0xb0, 74, 127]], [['control', { cc: 74, value: 1 }]]],
    ['pitch bend at the centre', [[0xe0, 0, 64]], [['control', { bend: 0 }]]],
    ['pitch bend down', [[0xe0, 0, 0]], [['control', { bend: -1 }]]],
    ['polyphonic pressure', [[0xa0, 60, 127]], [['control', { pressure: 1 }]]],
    ['channel pressure', [[0xd0, 127]], [['control', { pressure: 1 }]]],
    ['system and stray bytes are ignored', [[0xf8], [0x40, 1, 2], [], [0xc0, 5]], []],
  ])('%s', (_, messages, expected) => {
    const { midi, engine } = withEngine();
    for (const m of messages) midi.handle(m);
    expect(engine.calls).toEqual(expected);
  });

  it('remembers the last note played', () => {
    const { midi } = withEngine();
    midi.handle([0x90, 64, 100]);
    midi.handle([0x80, 64, 0]);
    expect(midi.lastNote).toBe(64);
  });
});

describe('learn', () => {
  it('takes the next control for the learning axis, moves it at once, and takes it from another axis', () => {
    const { midi, engine } = withEngine();
    midi.learn('y');
    midi.handle([0xb0, 74, 10]);
    expect(midi.map.y).toEqual({ cc: 74 });
    const before = moves();
    midi.learn('x');
    expect(midi.learning).toBe('x');
    midi.handle([0xb0, 74, 64]);
    expect(midi.learning).toBeNull();
    expect(midi.map).toEqual({ x: { cc: 74 }, y: null, z: null });
    expect(midiAxisValues.x.value).toBeCloseTo(64 / 127, 12);
    expect(moves()).toEqual({ ...before, x: before.x + 1 });
    expect(engine.calls).toEqual([]);
    expect(parseMidiMap(storage.getItem('lumentide.midiMap'))).toEqual({ x: { cc: 74 }, y: null, z: null });
  });

  it('clicking learn again cancels it', () => {
    const { midi } = withEngine();
    midi.learn('z');
    midi.learn('z');
    expect(midi.learning).toBeNull();
  });

  it('a learned CC 1 moves its axis only: no wheel, no controller message', () => {
    const { midi, engine } = withEngine();
    midi.learn('x');
    midi.handle([0xb0, 1, 0]);
    const before = midiAxisValues.x.n;
    midi.handle([0xb3, 1, 127]);
    expect(engine.calls).toEqual([]);
    expect(midiAxisValues.x).toEqual({ value: 1, n: before + 1 });
    // Its fine byte gives the 14-bit value.
    midi.handle([0xb0, 1, 64]);
    midi.handle([0xb0, 33, 0]);
    expect(midiAxisValues.x.value).toBeCloseTo((128 * 64) / 16383, 12);
    expect(engine.calls).toEqual([]);
  });

  it('the bend wheel moves a learned axis by its 14-bit value', () => {
    const { midi, engine } = withEngine();
    midi.learn('z');
    midi.handle([0xe0, 0, 64]);
    expect(midi.map.z).toEqual({ bend: true });
    expect(midiAxisValues.z.value).toBeCloseTo(8192 / 16383, 12);
    expect(engine.calls).toEqual([]);
    midi.unmap('z');
    midi.handle([0xe0, 0, 64]);
    expect(controls(engine.calls)).toEqual([{ bend: 0 }]);
    expect(parseMidiMap(storage.getItem('lumentide.midiMap'))).toEqual({ x: null, y: null, z: null });
  });
});

describe('stored choice and map', () => {
  it('reads the stored map and choice, checking each axis', () => {
    storage.setItem('lumentide.midiMap', JSON.stringify({ x: { cc: 5 }, y: 'bad', z: { bend: true } }));
    storage.setItem('lumentide.midi', 'Keys 49');
    const { midi } = withEngine();
    expect(midi.map).toEqual({ x: { cc: 5 }, y: null, z: { bend: true } });
    expect(midi.choice).toBe('Keys 49');
  });

  it.each(['[1,2]', '"text"', 'not json', 'null', JSON.stringify({ x: { cc: 128 }, y: { cc: 1.5 } })])(
    'a stored map %s gives no mapped axis',
    (text) => {
      storage.setItem('lumentide.midiMap', text);
      expect(withEngine().midi.map).toEqual({ x: null, y: null, z: null });
    },
  );

  it('without storage the choice is "all" and nothing is mapped', () => {
    vi.stubGlobal('localStorage', undefined);
    const { midi } = withEngine();
    expect(midi.choice).toBe('all');
    expect(() => midi.learn('x')).not.toThrow();
  });
});

describe('Web MIDI', () => {
  it('lists the inputs, listens to the choice, and follows plugged devices', async () => {
    const access = fakeAccess(['Keys 49', null]);
    const { midi, engine } = withEngine(webMidiSource(async () => access));
    expect(midi.available).toBe(true);
    await midi.start();
    expect(midi.inputs).toEqual(['Keys 49', 'MIDI input']);
    expect(midi.listening).toEqual(['Keys 49', 'MIDI input']);
    access.send('in-1', [0x90, 60, 127]);
    expect(engine.calls).toEqual([['noteOn', 60, 1]]);

    await midi.choose('Keys 49');
    expect(storage.getItem('lumentide.midi')).toBe('Keys 49');
    expect(midi.listening).toEqual(['Keys 49']);
    // The note from the input no longer listened to is let go.
    expect(engine.calls.at(-1)).toEqual(['noteOff', 60]);
    access.send('in-1', [0x90, 62, 127]);
    expect(engine.calls).toHaveLength(2);

    await midi.choose('off');
    expect(midi.listening).toEqual([]);
    expect(access.list.every((input) => input.onmidimessage === null)).toBe(true);

    await midi.choose('all');
    access.plug({ id: 'in-9', name: 'Pads', onmidimessage: null });
    await vi.waitFor(() => expect(midi.inputs).toEqual(['Keys 49', 'MIDI input', 'Pads']));
    access.send('in-0', [0x90, 48, 64]);
    access.unplug('in-0');
    await vi.waitFor(() => expect(midi.inputs).toEqual(['MIDI input', 'Pads']));
    expect(engine.calls.at(-1)).toEqual(['noteOff', 48]);
  });

  it('a refused request shows why and logs it; refresh tries again', async () => {
    let refuse = true;
    const access = fakeAccess(['Keys']);
    const { midi, warnings } = withEngine(
      webMidiSource(async () => {
        if (refuse) throw new Error('Permission denied');
        return access;
      }),
    );
    await midi.start();
    expect(midi.error).toBe('Permission denied');
    expect(warnings).toEqual(['MIDI unavailable: Permission denied']);
    refuse = false;
    await midi.refresh();
    await vi.waitFor(() => expect(midi.inputs).toEqual(['Keys']));
    expect(midi.error).toBeNull();
  });

  it('without Web MIDI or the desktop app, MIDI is not available and start does nothing', async () => {
    const { midi } = withEngine(null);
    expect(midi.available).toBe(false);
    await midi.start();
    expect(midi.inputs).toEqual([]);
  });
});

describe('desktop app', () => {
  function desktop(inputs: string[]) {
    const fake = createFakeDesktop();
    fake.answers.set('midi_inputs', inputs);
    fake.answers.set('midi_listen', (args?: Record<string, unknown>) => {
      const names = args?.names as string[];
      return names.length === 0 ? inputs : names.filter((n) => inputs.includes(n));
    });
    return fake;
  }

  it('lists through "midi_inputs", listens through "midi_listen", plays the "midi" event and stops with "midi_stop"', async () => {
    const fake = desktop(['Keys', 'Pads']);
    const { midi, engine } = withEngine(desktopMidiSource(desktopPlatform(fake.api)));
    await midi.start();
    expect(fake.calls).toEqual([{ command: 'midi_inputs' }, { command: 'midi_listen', args: { names: [] } }]);
    expect(midi.listening).toEqual(['Keys', 'Pads']);
    fake.emit('midi', [0x90, 60, 127]);
    fake.emit('midi', 'junk');
    expect(engine.calls).toEqual([['noteOn', 60, 1]]);

    await midi.choose('Pads');
    expect(fake.calls.at(-1)).toEqual({ command: 'midi_listen', args: { names: ['Pads'] } });
    expect(engine.calls.at(-1)).toEqual(['noteOff', 60]);

    await midi.choose('off');
    expect(fake.calls.at(-1)).toEqual({ command: 'midi_stop' });
    expect(midi.listening).toEqual([]);
  });

  it('a failing command shows its text; the next refresh clears it', async () => {
    const fake = desktop(['Keys']);
    fake.answers.set('midi_inputs', () => {
      throw new Error('no MIDI service');
    });
    const { midi, warnings } = withEngine(desktopMidiSource(desktopPlatform(fake.api)));
    await midi.start();
    expect(midi.error).toBe('no MIDI service');
    expect(warnings).toEqual(['MIDI unavailable: no MIDI service']);
    fake.answers.set('midi_inputs', ['Keys']);
    await midi.refresh();
    expect(midi.error).toBeNull();
    expect(midi.inputs).toEqual(['Keys']);
  });
});
