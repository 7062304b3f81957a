// The audio bridge: the page audio engine's oscillator messages become editor
// messages, gated and without echoes; "live" comes back as the oscillator's reports.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { mipLength, mipmaps } from '$lib/lumencore';
import { loadLibrary } from '../support/tables';
import { loadPluginPage, type PluginPage } from './pluginWindow';

beforeAll(loadLibrary);
afterEach(() => vi.unstubAllGlobals());

const levels = (n: number) => Math.floor(Math.log2(n / 2)) + 1;

/** A frame of noise: its transform round trip differs from it in the last bits. */
function noise(n: number, seed: number): Float32Array {
  let s = seed;
  return Float32Array.from({ length: n }, () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 1073741824 - 1;
  });
}

function tableOsc(frames: Float32Array[], rows = 1, layers = 1) {
  const n = frames[0].length;
  return {
    type: 'table',
    n,
    rows,
    layers,
    levels: levels(n),
    lengths: Array.from({ length: levels(n) }, (_, k) => mipLength(n, k)),
    frames: frames.map((f) => mipmaps(f, levels(n))),
  };
}

async function bridgeWith(
  options: { previewing?: () => boolean; pageFrames?: () => Float32Array[]; refuse?: (text: string) => void } = {},
) {
  const page = await loadPluginPage();
  const bridge = page.session.createAudioBridge(options);
  return { page, bridge, port: bridge.node.port };
}

const samples = (page: PluginPage, text: unknown) => page.bridge.base64ToFloats(text as string);
const sameBits = (a: Float32Array, b: Float32Array) =>
  a.length === b.length &&
  new Uint32Array(a.buffer, a.byteOffset, a.length).every((v, i) => v === new Uint32Array(b.buffer, b.byteOffset, b.length)[i]);

describe('tables and frames', () => {
  it('sends the page frames bit for bit, not the chains’ round-tripped first level', async () => {
    const frames = [noise(256, 1), noise(256, 2)];
    const { page, port } = await bridgeWith({ pageFrames: () => frames });
    page.bridge.openReadyGate();
    const osc = tableOsc(frames, 2);
    // The first level really does differ from the frame, or this shows nothing.
    expect(sameBits(osc.frames[0].subarray(0, 256), frames[0])).toBe(false);
    port.postMessage(osc);
    port.postMessage({ type: 'frame', index: 1, mips: osc.frames[1] });
    const [table, frame] = page.messages();
    expect(table).toMatchObject({ type: 'table', frameSize: 256, rows: 2, layers: 1 });
    expect(Object.keys(table)).toEqual(['type', 'frameSize', 'rows', 'layers', 'data']);
    const data = samples(page, table.data);
    expect(sameBits(data.subarray(0, 256), frames[0])).toBe(true);
    expect(sameBits(data.subarray(256), frames[1])).toBe(true);
    expect(frame).toMatchObject({ type: 'frame', index: 1 });
    expect(sameBits(samples(page, frame.data), frames[1])).toBe(true);
  });

  it('sends the first level of chains that are not the page frames', async () => {
    const page = [noise(256, 3)];
    const other = [noise(256, 4)];
    const { page: p, port } = await bridgeWith({ pageFrames: () => page });
    p.bridge.openReadyGate();
    const osc = tableOsc(other);
    port.postMessage(osc);
    expect(sameBits(samples(p, p.messages()[0].data), osc.frames[0].subarray(0, 256))).toBe(true);
  });

  it('marks a preview’s tables and frames, which never carry the page frames', async () => {
    const frames = [noise(256, 5)];
    let previewing = true;
    const { page, port } = await bridgeWith({ previewing: () => previewing, pageFrames: () => frames });
    page.bridge.openReadyGate();
    const osc = tableOsc(frames);
    port.postMessage(osc);
    port.postMessage({ type: 'frame', index: 0, mips: osc.frames[0] });
    previewing = false;
    port.postMessage({ type: 'frame', index: 0, mips: osc.frames[0] });
    const [table, frame, after] = page.messages();
    expect(table.preview).toBe(true);
    expect(frame.preview).toBe(true);
    expect(after.preview).toBeUndefined();
    expect(sameBits(samples(page, frame.data), osc.frames[0].subarray(0, 256))).toBe(true);
    expect(sameBits(samples(page, after.data), frames[0])).toBe(true);
  });

  it('drops a frame before any table; a table before "init" is dropped but its frame size is kept', async () => {
    const frames = [noise(256, 6)];
    const osc = tableOsc(frames);
    const first = await bridgeWith({ pageFrames: () => frames });
    first.page.bridge.openReadyGate();
    first.port.postMessage({ type: 'frame', index: 0, mips: osc.frames[0] });
    expect(first.page.messages()).toEqual([]);

    const second = await bridgeWith({ pageFrames: () => frames });
    second.port.postMessage(osc);
    second.page.bridge.openReadyGate();
    second.port.postMessage({ type: 'frame', index: 0, mips: osc.frames[0] });
    expect(second.page.messages().map((m) => m.type)).toEqual(['frame']);
  });
});

describe('the plug-in’s own table coming back', () => {
  /** The plug-in's table as the page received and loaded it. */
  function seed(page: PluginPage, frames: Float32Array[], rows = 1, layers = 1) {
    page.bridge.seedTableEcho({ frameSize: frames[0].length, rows, layers, frames });
  }

  it('is not sent as a table or as frames; an edit afterwards is, and so is going back to it', async () => {
    const frames = [noise(256, 7), noise(256, 8)];
    const pageFrames = frames.map((f) => f.slice());
    const { page, port } = await bridgeWith({ pageFrames: () => pageFrames });
    page.bridge.openReadyGate();
    seed(page, frames);
    const osc = tableOsc(pageFrames);
    port.postMessage(osc);
    port.postMessage({ type: 'frame', index: 0, mips: osc.frames[0] });
    port.postMessage({ type: 'frame', index: 1, mips: osc.frames[1] });
    expect(page.messages()).toEqual([]);
    // The user edits frame 1, then undoes the edit: both reach the plug-in.
    const edited = noise(256, 9);
    port.postMessage({ type: 'frame', index: 1, mips: mipmaps(edited, levels(256)) });
    port.postMessage({ type: 'frame', index: 1, mips: osc.frames[1] });
    expect(page.messages().map((m) => m.type)).toEqual(['frame', 'frame']);
  });

  it('is sent when its shape or any bit differs, or as a preview', async () => {
    const frames = [noise(256, 10), noise(256, 11)];
    const cases: { name: string; osc: ReturnType<typeof tableOsc>; previewing?: boolean }[] = [
      { name: 'other rows', osc: tableOsc(frames, 2) },
      { name: 'one sample -0 for 0', osc: tableOsc([Float32Array.from(frames[0], (x, i) => (i === 0 ? -0 : x)), frames[1]]) },
      { name: 'a frame fewer', osc: tableOsc([frames[0]]) },
      { name: 'a preview', osc: tableOsc(frames), previewing: true },
    ];
    for (const c of cases) {
      const zeroed = c.name === 'one sample -0 for 0' ? [Float32Array.from(frames[0], (x, i) => (i === 0 ? 0 : x)), frames[1]] : frames;
      const { page, port } = await bridgeWith({ pageFrames: () => frames, previewing: () => c.previewing ?? false });
      page.bridge.openReadyGate();
      seed(page, zeroed);
      port.postMessage(c.osc);
      expect(
        page.messages().map((m) => m.type),
        c.name,
      ).toEqual(['table']);
    }
  });
});

describe('a table over the plug-in’s size budget', () => {
  it('is not sent and says why; its frames are not sent either', async () => {
    const refused: string[] = [];
    const { page, port } = await bridgeWith({ refuse: (text) => refused.push(text) });
    page.bridge.openReadyGate();
    const chain = new Float32Array(mipLength(4096, 0) * 2);
    const frameCount = page.bridge.maxTableSamples / 4096 + 1;
    port.postMessage({ type: 'table', n: 4096, rows: 1, layers: 1, frames: Array.from({ length: frameCount }, () => chain) });
    port.postMessage({ type: 'frame', index: 0, mips: chain });
    expect(page.messages()).toEqual([]);
    expect(refused).toEqual(['That table is too large: a table holds at most 8,388,608 samples.']);
    // At the budget it goes out.
    port.postMessage({ type: 'table', n: 4096, rows: 1, layers: 1, frames: Array.from({ length: frameCount - 1 }, () => chain) });
    expect(page.messages().map((m) => m.type)).toEqual(['table']);
  });
});

describe('notes, settings and controls', () => {
  it('notes pass before "init"; settings wait for it and are not echoed; scan starts stay in the page', async () => {
    const { page, port } = await bridgeWith();
    const synth = { adsr: { a: 1, d: 0.2, s: 0.8, r: 0.25 }, tempo: 120 };
    port.postMessage({ type: 'noteOn', note: 48, velocity: 0.8 });
    port.postMessage({ type: 'synth', synth });
    expect(page.bridge.echoCache.synth).toBe(page.bridge.stableJson(synth));
    port.postMessage({ type: 'scanFrom', x: 0, y: 0, z: 0 });
    page.bridge.openReadyGate();
    port.postMessage({ type: 'synth', synth: { tempo: 120, adsr: { r: 0.25, s: 0.8, d: 0.2, a: 1 } } });
    port.postMessage({ type: 'synth', synth: { ...synth, tempo: 90 } });
    port.postMessage({ type: 'control', wheel: 0.5 });
    port.postMessage({ type: 'noteOff', note: 48 });
    port.postMessage({ type: 'allOff' });
    expect(page.messages()).toEqual([
      { type: 'worklet', msg: { type: 'noteOn', note: 48, velocity: 0.8 } },
      { type: 'worklet', msg: { type: 'synth', synth: { ...synth, tempo: 90 } } },
      { type: 'worklet', msg: { type: 'control', wheel: 0.5 } },
      { type: 'worklet', msg: { type: 'noteOff', note: 48 } },
      { type: 'worklet', msg: { type: 'allOff' } },
    ]);
  });

  it('positions go out as "param" unless they repeat the plug-in’s values; scan rates never do', async () => {
    const { page, bridge } = await bridgeWith();
    const get = (name: string) => bridge.node.parameters.get(name)!;
    page.bridge.seedEchoCache({ position: [0.5, 0.2, 0] });
    page.bridge.openReadyGate();
    get('position').setTargetAtTime(0.5000004, 0, 0.01);
    get('position').setTargetAtTime(0.500002, 0, 0.01);
    get('positionY').value = 0.75;
    get('positionZ').setValueAtTime(0, 0);
    get('scanRate').setValueAtTime(2, 0);
    get('scanRateY').value = 3;
    expect(get('scanRateY').value).toBe(0);
    expect(get('positionY').value).toBe(0.75);
    expect(page.messages()).toEqual([
      { type: 'param', name: 'position', value: 0.500002 },
      { type: 'param', name: 'positionY', value: 0.75 },
    ]);
    expect(bridge.context).toMatchObject({ currentTime: 0, state: 'running' });
    await expect(bridge.context.resume()).resolves.toBeUndefined();
  });
});

describe('"live"', () => {
  it('reports the sounding position and the modulation values; a null position reports none', async () => {
    const { page, port } = await bridgeWith();
    const seen: unknown[] = [];
    port.onmessage = (event) => seen.push(event.data);
    const mod = { cc: [0, 0, 0], env: 0.5, env2: 0, key: 0, lfo: [0.1, 0, 0], pressure: 0, vel: 0.8, wheel: 0 };
    page.reply({ type: 'live', mod, position: [0.25, 0.5, 0] });
    page.reply({ type: 'live', mod, position: null });
    expect(seen).toEqual([
      { type: 'position', x: 0.25, y: 0.5, z: 0 },
      { ...mod, type: 'mod' },
      { ...mod, type: 'mod' },
    ]);
  });
});
