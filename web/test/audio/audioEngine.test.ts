// The page's audio engine against a recording stand-in for Web Audio and for
// the plug-in's audio bridge.

import { afterEach, describe, expect, it, vi } from 'vitest';
import { init, mipLength, mipmaps } from '$lib/lumencore';
import { AUDIO_STOPPED, AudioEngine, mipLevelCount, noteName, type AudioServices } from '$lib/audio/audioEngine.svelte';
import { readModValue, defaultModValues } from '$lib/audio/modValues';
import { SCAN_WITH_TRANSPORT_KEY, loadScanWithTransport } from '$lib/audio/scanPreference';
import { FakeAudio, FakeContext, FakeNode, fakeStart } from './fakeAudio';
import { defaultSettings, richTable } from './fixtures';
import { untilTask } from '../support/untilTask';

await init();

function engine(extra: Partial<AudioServices> = {}, audio = new FakeAudio()) {
  const log = vi.fn();
  let now = 0;
  const e = new AudioEngine({ isPlugin: false, startStandalone: fakeStart(audio), log, now: () => now, ...extra });
  const notify = vi.fn();
  e.notify = notify;
  return { e, audio, log, notify, advance: (ms: number) => (now += ms) };
}

const frames = (count: number, size = 256, seed = 1) => richTable(count, size, seed);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('mip levels and names', () => {
  it.each([
    [2048, 11],
    [256, 8],
    [4096, 12],
    [600, 9],
    [4, 2],
    [2, 1],
    [1, 1],
    // log2 of 2^24 - 1 rounds to 24 in single precision, as the native engine counts it
    [2 * (2 ** 24 - 1), 25],
  ])('frames of %i samples have %i levels', (n, levels) => {
    expect(mipLevelCount(n)).toBe(levels);
  });

  it('names notes from C-1', () => {
    expect([noteName(60), noteName(61), noteName(48), noteName(0), noteName(127)]).toEqual(['C4', 'C#4', 'C3', 'C-1', 'G9']);
  });

  it('reads modulation sources by id', () => {
    const values = {
      ...defaultModValues(),
      lfo: [0.1, 0.2, 0.3] as [number, number, number],
      env2: 0.5,
      cc: [0, 0, 0.7] as [number, number, number],
    };
    expect(['lfo1', 'env2', 'cc2', 'key', 'nothing', 'lfo3'].map((id) => readModValue(values, id))).toEqual([0.2, 0.5, 0.7, 0, 0, 0]);
  });
});

describe('start-up', () => {
  it('sends a table given before start-up ahead of the first note', async () => {
    const { e, audio } = engine();
    e.setSynth(defaultSettings());
    e.setPosition(0.25);
    e.setTable(frames(4), 2, 2);
    expect(e.running).toBe(false);
    await e.noteOn(60);
    expect(e.running).toBe(true);
    expect(audio.volume).toBe(0.3);
    expect(audio.node.types()).toEqual(['table', 'synth', 'noteOn']);
    const table = audio.node.posted[0];
    expect(table).toMatchObject({ n: 256, rows: 2, layers: 2, levels: 8 });
    expect(table.lengths).toEqual(Array.from({ length: 8 }, (_, k) => mipLength(256, k)));
    expect((table.frames as Float32Array[])[0].length).toBe(256 + 256 + 128 + 64 + 32 + 16 + 8 + 8);
    expect(audio.node.params.get('position')!.calls).toEqual([['value', 0.25]]);
    expect(audio.node.posted[2]).toEqual({ type: 'noteOn', note: 60, velocity: 0.8 });
  });

  it('starts once for calls made meanwhile, and may be retried after a failure', async () => {
    const audio = new FakeAudio();
    const control: { fail?: Error } = { fail: new Error('no audio device') };
    const { e } = engine({ startStandalone: fakeStart(audio, control) });
    await expect(e.ensure()).rejects.toThrow('no audio device');
    expect(e.running).toBe(false);
    control.fail = undefined;
    const [a, b] = [e.ensure(), e.ensure()];
    expect(a).toBe(b);
    await a;
    expect(audio.starts).toBe(1);
    expect(audio.nodes).toHaveLength(1);
  });

  it('does not start a note released while it waited for start-up', async () => {
    let open = () => {};
    const gate = new Promise<void>((resolve) => (open = resolve));
    const audio = new FakeAudio();
    const { e } = engine({ startStandalone: fakeStart(audio, { gate }) });
    const first = e.noteOn(60);
    const second = e.noteOn(64);
    e.noteOff(60);
    const third = e.noteOn(67);
    e.noteOff();
    const fourth = e.noteOn(72);
    open();
    await Promise.all([first, second, third, fourth]);
    const notes = audio.node.posted.filter((m) => m.type === 'noteOn').map((m) => m.note);
    expect(notes).toEqual([72]);
    expect([...e.held]).toEqual([72]);
    expect(e.note).toBe(72);
  });

  it('resumes a suspended context when a note starts', async () => {
    const { e, audio } = engine();
    await e.ensure();
    audio.context.state = 'suspended';
    await e.noteOn(60);
    expect(audio.context.resumed).toBe(1);
    expect(audio.node.types()).toContain('noteOn');
  });
});

describe('table transfer', () => {
  it('sends one frame message per changed frame, and a whole table when the shape or size changes', async () => {
    const { e, audio } = engine();
    await e.ensure();
    const table = frames(64);
    e.setTable(table);
    const edited = table.slice();
    edited[17] = frames(1, 256, 9)[0];
    e.setTable(edited);
    e.setTable(edited);
    e.setTable(frames(64, 512));
    e.setTable([]);
    expect(audio.node.types()).toEqual(['table', 'frame', 'table']);
    expect(audio.node.posted[1]).toMatchObject({ index: 17 });
    expect((audio.node.posted[1].mips as Float32Array).length).toBe(768);
  });

  it('computes each frame chain once', async () => {
    const { e, audio } = engine();
    await e.ensure();
    const table = frames(3);
    e.setTable(table, 1, 1);
    e.setTable(table, 3, 1);
    const [first, second] = audio.node.posted.map((m) => m.frames as Float32Array[]);
    expect(second[1]).toBe(first[1]);
  });
});

describe('large tables', () => {
  // 96 frames of 2048 samples: more than the engine prepares in one task.
  const big = (seed: number) =>
    Array.from({ length: 96 }, (_, f) =>
      Float32Array.from({ length: 2048 }, (_, i) => Math.sin((2 * Math.PI * (1 + ((f + seed) % 7)) * i) / 2048)),
    );

  it('prepares a large table between page tasks, keeping later messages behind it', async () => {
    const { e, audio } = engine();
    await e.ensure();
    const table = big(0);
    e.setTable(table);
    void e.noteOn(60);
    e.setSynth(defaultSettings());
    expect(audio.node.types()).toEqual([]);
    expect(e.note).toBe(60);
    await e.settled();
    expect(audio.node.types()).toEqual(['table', 'noteOn', 'synth']);
    expect((audio.node.posted[0].frames as Float32Array[]).length).toBe(96);
  });

  it('sends only the latest of tables asked for while one is prepared', async () => {
    const { e, audio } = engine();
    await e.ensure();
    e.setTable(big(0));
    const latest = big(3);
    e.setTable(latest);
    const edited = latest.slice();
    edited[5] = new Float32Array(2048).fill(0.25);
    e.setTable(edited);
    await e.settled();
    expect(audio.node.types()).toEqual(['table']);
    const sent = audio.node.posted[0].frames as Float32Array[];
    expect(sent[5][0]).toBeCloseTo(0.25, 5);
    e.setTable(edited);
    expect(audio.node.types()).toEqual(['table']);
  });

  /** The chains an oscillator holds after the messages it was posted. */
  function held(node: FakeNode): Float32Array[] {
    let chains: Float32Array[] = [];
    for (const m of node.posted) {
      if (m.type === 'table') chains = [...(m.frames as Float32Array[])];
      if (m.type === 'frame') chains[m.index as number] = m.mips as Float32Array;
    }
    return chains;
  }
  const chainsOf = (table: Float32Array[]) => table.map((f) => Array.from(mipmaps(f, mipLevelCount(f.length))));

  /**
   * A running engine that has sent a large table; from then on every reading of the
   * page clock is a slice's worth later, so each chain and each message ends a slice.
   */
  async function sentThenSlow() {
    const running = engine();
    await running.e.ensure();
    running.e.setTable(big(0));
    await running.e.settled();
    let t = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (t += 10));
    return running;
  }

  it('sends the changed frames of a large table over several tasks', async () => {
    const { e, audio } = await sentThenSlow();
    const next = big(2);
    e.setTable(next);
    await untilTask(() => audio.node.posted.length >= 3, '3 messages posted');
    expect(audio.node.posted.length).toBeLessThan(1 + 96);
    await e.settled();
    expect(audio.node.types()).toEqual(['table', ...new Array<string>(96).fill('frame')]);
    expect(held(audio.node).map((c) => Array.from(c))).toEqual(chainsOf(next));
    // Nothing is left to send.
    e.setTable(next);
    await e.settled();
    expect(audio.node.posted).toHaveLength(97);
  });

  it('goes on from the frames already sent when a newer table comes while one is sent, and a new oscillator gets it whole', async () => {
    const { e, audio } = await sentThenSlow();
    e.setTable(big(1));
    await untilTask(() => audio.node.posted.length >= 20, '20 messages posted');
    const newest = big(4);
    e.setTable(newest);
    await e.settled();
    expect(held(audio.node).map((c) => Array.from(c))).toEqual(chainsOf(newest));
    // Frames sent of the first table are replaced only where the newest differs.
    expect(audio.node.posted.length).toBeLessThan(1 + 20 + 96);

    const other = big(5);
    const before = audio.node.posted.length;
    e.setTable(other);
    await untilTask(() => audio.node.posted.length >= before + 3, '3 more messages posted');
    const failed = audio.node;
    failed.die();
    expect(failed.posted.length).toBeLessThan(before + 96);
    await e.settled();
    expect(audio.node).not.toBe(failed);
    expect(audio.node.types()).toEqual(['table']);
    expect(held(audio.node).map((c) => Array.from(c))).toEqual(chainsOf(other));
  });

  it('prepares a table given before start-up in the background and sends it on start', async () => {
    const { e, audio } = engine();
    e.setTable(big(1));
    await e.settled();
    await e.noteOn(48);
    expect(audio.node.types()).toEqual(['table', 'noteOn']);
  });
});

describe('notes and the transport', () => {
  it('keeps the latest held note and releases all', async () => {
    const { e, audio } = engine();
    await e.noteOn(60);
    await e.noteOn(64, 0.5);
    e.noteOff(64);
    expect(e.note).toBe(60);
    e.noteOff();
    expect(e.note).toBeNull();
    expect(e.held.size).toBe(0);
    expect(audio.node.posted.slice(-3)).toEqual([
      { type: 'noteOn', note: 64, velocity: 0.5 },
      { type: 'noteOff', note: 64 },
      { type: 'allOff' },
    ]);
  });

  it('keeps the transport note sounding until the transport stops, and scans with it', async () => {
    const { e, audio } = engine();
    e.setPosition(0.4);
    await e.startTransport(48);
    expect(e.transport).toBe(true);
    expect(e.scanning).toBe(true);
    e.noteOff(48);
    expect(audio.node.types()).toEqual(['scanFrom', 'noteOn']);
    expect(audio.node.posted[0]).toEqual({ type: 'scanFrom', x: 0.4, y: 0, z: 0 });
    await e.startTransport(50);
    expect(audio.node.posted.slice(-3)).toEqual([
      { type: 'noteOff', note: 48 },
      { type: 'scanFrom', x: 0.4, y: 0, z: 0 },
      { type: 'noteOn', note: 50, velocity: 0.8 },
    ]);
    e.toggleTransport(50);
    expect(e.transport).toBe(false);
    expect(e.scanning).toBe(false);
    expect(audio.node.posted.at(-1)).toEqual({ type: 'noteOff', note: 50 });
    expect(e.held.size).toBe(0);
  });

  it('releases the transport note when the transport stopped while starting', async () => {
    let open = () => {};
    const gate = new Promise<void>((resolve) => (open = resolve));
    const audio = new FakeAudio();
    const { e } = engine({ startStandalone: fakeStart(audio, { gate }) });
    e.setScanWithTransport(false);
    const started = e.startTransport(48);
    e.stopTransport();
    open();
    await started;
    expect(audio.node.types()).toEqual([]);
    expect(e.held.size).toBe(0);
  });

  it('undoes the transport when the audio cannot start', async () => {
    const audio = new FakeAudio();
    const { e, log } = engine({ startStandalone: fakeStart(audio, { fail: new Error('blocked') }) });
    e.toggleTransport(48);
    await vi.waitFor(() => expect(log).toHaveBeenCalledWith('Audio failed to start', expect.any(Error)));
    expect(e.transport).toBe(false);
    expect(e.scanning).toBe(false);
  });

  it('sends controller values', async () => {
    const { e, audio } = engine();
    await e.control({ cc: 17, value: 0.5 });
    await e.control({ bend: -1 });
    expect(audio.node.posted).toEqual([
      { type: 'control', cc: 17, value: 0.5 },
      { type: 'control', bend: -1 },
    ]);
  });
});

describe('positions and scanning', () => {
  it('moves clamped base positions smoothly and scan rates at once', async () => {
    const { e, audio } = engine();
    await e.ensure();
    audio.context.currentTime = 2;
    e.setPosition(1.5);
    e.setPositionY(-1);
    e.setScanRate(0.5, 0.25);
    expect(audio.node.params.get('position')!.calls.at(-1)).toEqual(['target', 1, 2, 0.01]);
    expect(audio.node.params.get('positionY')!.calls.at(-1)).toEqual(['target', 0, 2, 0.01]);
    expect(audio.node.params.get('scanRate')!.calls.at(-1)).toEqual(['set', 0.5, 2]);
    expect(audio.node.params.get('scanRateZ')!.calls.at(-1)).toEqual(['set', 0, 2]);
  });

  it('takes the oscillator reports, and forgets the scan position when scanning stops', async () => {
    const { e, audio, log } = engine();
    await e.ensure();
    audio.node.report({ type: 'position', x: 0.1, y: 0.2, z: 0.3 });
    audio.node.report({ type: 'mod', lfo: [0.5, -0.5, 1], env: 0.9, cc: [0.1] });
    audio.node.report({ type: 'error', message: 'TypeError: x' });
    expect(e.scanPosition).toEqual({ x: 0.1, y: 0.2, z: 0.3 });
    expect(e.modValues).toEqual({ ...defaultModValues(), lfo: [0.5, -0.5, 1], env: 0.9, cc: [0.1, 0, 0] });
    expect(e.modValue('lfo2')).toBe(1);
    expect(log).toHaveBeenCalledWith('Wavetable worklet error:', 'TypeError: x');
    e.setScanRate(0, 0, 0);
    expect(e.scanPosition).toBeNull();
  });

  it('starts a scan from the base positions', async () => {
    const { e, audio } = engine();
    e.setPosition(0.3);
    e.setPositionZ(0.6);
    e.toggleScan();
    await vi.waitFor(() => expect(audio.node?.types()).toEqual(['scanFrom']));
    expect(audio.node.posted[0]).toEqual({ type: 'scanFrom', x: 0.3, y: 0, z: 0.6 });
    e.toggleScan();
    expect(e.scanning).toBe(false);
  });

  it('keeps scanning with the transport in local storage', () => {
    const store = new Map<string, string>();
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => store.set(k, v),
    });
    const { e } = engine();
    e.setScanWithTransport(false);
    expect(store.get(SCAN_WITH_TRANSPORT_KEY)).toBe('false');
    expect(loadScanWithTransport()).toBe(false);
    store.set(SCAN_WITH_TRANSPORT_KEY, 'no');
    expect(loadScanWithTransport()).toBe(true);
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    });
    expect(loadScanWithTransport()).toBe(true);
    expect(() => e.setScanWithTransport(true)).not.toThrow();
  });
});

describe('previews', () => {
  it('plays a dialog result and then restores the page table, positions and scan speeds', async () => {
    const { e, audio } = engine();
    const page = frames(4);
    e.setTable(page);
    e.setPosition(0.5);
    e.setPositionZ(0.2);
    e.setScanRate(0.3);
    await e.ensure();
    const preview = frames(6, 512, 3);
    await e.startPreview(preview, 2, 48);
    expect(e.previewing).toBe(true);
    expect(audio.node.types().slice(-2)).toEqual(['table', 'noteOn']);
    expect(audio.node.params.get('scanRate')!.calls.at(-1)?.[1]).toBe(0.2);
    expect(audio.node.params.get('scanRateY')!.calls.at(-1)?.[1]).toBe(0.07);
    expect(audio.node.params.get('positionZ')!.calls.at(-1)).toEqual(['target', 0, 0, 0.005]);

    e.setTable(frames(4, 256, 5));
    e.setScanRate(1);
    expect(audio.node.types().at(-1)).toBe('noteOn');
    e.holdPreview({ x: 0.25, y: 0.75 });
    expect(e.scanPosition).toEqual({ x: 0.25, y: 0.75, z: 0 });
    expect(audio.node.params.get('scanRate')!.calls.at(-1)?.[1]).toBe(0);
    expect(audio.node.params.get('positionY')!.calls.at(-1)).toEqual(['target', 0.75, 0, 0.005]);
    e.updatePreview(frames(6, 512, 4), 2);
    expect(audio.node.types().at(-1)).toBe('frame');

    e.stopPreview();
    expect(e.previewing).toBe(false);
    expect(e.previewHeld).toBeNull();
    expect(audio.node.types().slice(-2)).toEqual(['noteOff', 'table']);
    expect((audio.node.posted.at(-1)!.frames as Float32Array[]).length).toBe(4);
    expect(audio.node.params.get('scanRate')!.calls.at(-1)?.[1]).toBe(1);
    expect(audio.node.params.get('position')!.calls.at(-1)).toEqual(['target', 0.5, 0, 0.005]);
    expect(audio.node.params.get('positionZ')!.calls.at(-1)).toEqual(['target', 0.2, 0, 0.005]);
  });

  it('leaves the preview note to a running transport', async () => {
    const { e, audio } = engine();
    await e.startTransport(48);
    await e.startPreview(frames(2), 1, 48);
    e.stopPreview();
    expect(audio.node.posted.filter((m) => m.type === 'noteOn' || m.type === 'noteOff')).toEqual([
      { type: 'noteOn', note: 48, velocity: 0.8 },
    ]);
  });
});

describe('failures of the oscillator', () => {
  it('restarts a failed oscillator with the last table, the settings and the held notes', async () => {
    const { e, audio, log } = engine();
    e.setTable(frames(4));
    e.setSynth(defaultSettings());
    e.setPosition(0.7);
    await e.noteOn(48);
    await e.noteOn(55);
    const failed = audio.node;
    failed.die();
    expect(failed.dropped).toBe(true);
    expect(audio.nodes).toHaveLength(2);
    expect(log).toHaveBeenCalledWith('Wavetable worklet failed; restarting it');
    const fresh = audio.node;
    expect(fresh.types()).toEqual(['table', 'synth', 'noteOn', 'noteOn']);
    expect(fresh.posted.slice(2)).toEqual([
      { type: 'noteOn', note: 48, velocity: 0.8 },
      { type: 'noteOn', note: 55, velocity: 0.8 },
    ]);
    expect(fresh.params.get('position')!.calls).toEqual([['value', 0.7]]);
    fresh.report({ type: 'position', x: 1, y: 0, z: 0 });
    expect(e.scanPosition).toEqual({ x: 1, y: 0, z: 0 });
    failed.die();
    expect(audio.nodes).toHaveLength(2);
  });

  it('gives up after three restarts within ten seconds and says the audio stopped', async () => {
    const { e, audio, notify, advance } = engine();
    await e.noteOn(60);
    for (let i = 0; i < 3; i++) {
      advance(2000);
      audio.node.die();
    }
    expect(audio.nodes).toHaveLength(4);
    expect(notify).not.toHaveBeenCalled();
    advance(2000);
    audio.node.die();
    expect(audio.nodes).toHaveLength(4);
    expect(e.running).toBe(false);
    expect(e.stopped).toBe(AUDIO_STOPPED);
    expect(notify).toHaveBeenCalledWith(AUDIO_STOPPED);
    await expect(e.noteOn(60)).rejects.toThrow(AUDIO_STOPPED);
  });

  it('allows a restart again once earlier ones are ten seconds old', async () => {
    const { e, audio, notify, advance } = engine();
    await e.ensure();
    for (let i = 0; i < 6; i++) {
      advance(4000);
      audio.node.die();
    }
    expect(audio.nodes).toHaveLength(7);
    expect(notify).not.toHaveBeenCalled();
  });
});

describe('inside the plug-in', () => {
  function bridge() {
    const node = new FakeNode(() => {});
    const context = new FakeContext();
    return { node, context, create: vi.fn(() => ({ node, context })) };
  }

  it('attaches the bridge at once and drives it like the oscillator', () => {
    const b = bridge();
    const { e } = engine({ isPlugin: true, createBridge: b.create });
    e.setTable(frames(2));
    e.setSynth(defaultSettings());
    const started = e.ensure();
    expect(e.running).toBe(true);
    expect(b.node.types()).toEqual(['table', 'synth']);
    expect(e.ensure()).toBe(started);
    expect(b.create).toHaveBeenCalledTimes(1);
    void e.noteOn(48);
    expect(b.node.types().at(-1)).toBe('noteOn');
    b.node.report({ type: 'mod', env: 0.5, lfo: [0, 0, 0] });
    expect(e.modValues.env).toBe(0.5);
  });

  it('refuses to start without a bridge, and takes one registered later', async () => {
    const b = bridge();
    const { e } = engine({ isPlugin: true });
    await expect(e.ensure()).rejects.toThrow('The plug-in audio bridge is not available');
    e.useBridge(b.create);
    await e.ensure();
    expect(e.running).toBe(true);
  });
});
