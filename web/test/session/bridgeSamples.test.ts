// Inside the plug-in the page's audio engine hands the bridge the frames'
// samples, not mip chains: the plug-in prepares its own levels, so the page
// computes none, and what reaches the plug-in is the page's frames bit for bit.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { init } from '$lib/lumencore';
import { AudioEngine } from '$lib/audio/audioEngine.svelte';
import type { MipCache } from '$lib/audio/mipChains';
import { FakeContext, FakeNode } from '../audio/fakeAudio';
import { loadPluginPage, type PluginPage } from './pluginWindow';

await init();
afterEach(() => vi.unstubAllGlobals());

/** `count` frames of `size` samples, each a sine of a harmonic picked by its index and `seed`. */
const sines = (count: number, size: number, seed: number) =>
  Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: size }, (_, i) => Math.sin((2 * Math.PI * (1 + ((f + seed) % 7)) * i) / size + seed)),
  );

/** A plug-in-mode engine whose bridge records what the engine posts. */
function recordedEngine() {
  const node = new FakeNode(() => {});
  const e = new AudioEngine({ isPlugin: true, createBridge: () => ({ node, context: new FakeContext() }), log: vi.fn() });
  const chainSamples = () => (e as unknown as { mips: MipCache }).mips.samples;
  return { e, node, chainSamples };
}

describe('the engine inside the plug-in', () => {
  it('sends the frames themselves, whole or frame by frame, and computes no chain', async () => {
    const { e, node, chainSamples } = recordedEngine();
    // Before the bridge exists: more frames than one task's chains, kept as they are.
    const frames = sines(96, 2048, 1);
    e.setTable(frames, 2, 1);
    await e.settled();
    await e.ensure();
    // Large: it goes a task later, after what the same update posts (the table's name, in the page).
    expect(node.types()).toEqual([]);
    await e.settled();
    const edited = frames.slice();
    edited[5] = sines(1, 2048, 9)[0];
    e.setTable(edited, 2, 1);
    expect(node.types()).toEqual(['table', 'frame']);
    const [table, frame] = node.posted;
    expect(table).toMatchObject({ type: 'table', n: 2048, rows: 2, layers: 1 });
    expect(table.samples).toBe(frames);
    expect(frame).toEqual({ type: 'frame', index: 5, samples: edited[5] });
    expect(frame.samples).toBe(edited[5]);
    expect(chainSamples()).toBe(0);
  });

  it('sends a large change frame by frame over page tasks; a note posted meanwhile goes at once', async () => {
    const { e, node } = recordedEngine();
    await e.ensure();
    const frames = sines(64, 2048, 2);
    e.setTable(frames);
    await e.settled();
    // Every frame new: more samples than go in one task.
    const next = frames.map((f) => f.map((x) => -x));
    e.setTable(next);
    void e.noteOn(60);
    expect(node.types()).toEqual(['table', 'noteOn']);
    await e.settled();
    expect(node.types()).toEqual(['table', 'noteOn', ...new Array<string>(64).fill('frame')]);
    expect(node.posted.slice(2, 66).map((m) => m.samples)).toEqual(next);
  });
});

const sameBits = (a: Float32Array, b: Float32Array) =>
  a.length === b.length &&
  new Uint32Array(a.buffer, a.byteOffset, a.length).every((v, i) => v === new Uint32Array(b.buffer, b.byteOffset, b.length)[i]);

describe('the audio bridge taking samples', () => {
  async function bridged(options: { previewing?: () => boolean } = {}) {
    const page: PluginPage = await loadPluginPage();
    const refused: string[] = [];
    const { port } = page.session.createAudioBridge({ ...options, refuse: (text) => refused.push(text) }).node;
    page.bridge.openReadyGate();
    const data = (message: Record<string, unknown>) => page.bridge.base64ToFloats(message.data as string);
    return { page, port, refused, data };
  }

  it('posts them bit for bit, marked when they are a preview’s', async () => {
    const frames = sines(3, 256, 3);
    let previewing = false;
    const { page, port, data } = await bridged({ previewing: () => previewing });
    port.postMessage({ type: 'table', n: 256, rows: 3, layers: 1, samples: frames });
    port.postMessage({ type: 'frame', index: 2, samples: frames[0] });
    previewing = true;
    port.postMessage({ type: 'table', n: 256, rows: 1, layers: 1, samples: [frames[1]] });
    const [table, frame, preview] = page.messages();
    expect(table).toMatchObject({ type: 'table', frameSize: 256, rows: 3, layers: 1 });
    expect(frames.every((f, i) => sameBits(data(table).subarray(i * 256, (i + 1) * 256), f))).toBe(true);
    expect(frame).toMatchObject({ type: 'frame', index: 2 });
    expect(frame.preview).toBeUndefined();
    expect(sameBits(data(frame), frames[0])).toBe(true);
    expect(preview).toMatchObject({ type: 'table', frameSize: 256, rows: 1, preview: true });
    expect(sameBits(data(preview), frames[1])).toBe(true);
  });

  it('leaves out the plug-in’s own table coming back, and samples that do not fit the frame size', async () => {
    const frames = sines(2, 256, 4);
    const { page, port } = await bridged();
    page.bridge.seedTableEcho({ frameSize: 256, rows: 1, layers: 1, frames: frames.map((f) => f.slice()) });
    port.postMessage({ type: 'table', n: 256, rows: 1, layers: 1, samples: frames });
    port.postMessage({ type: 'frame', index: 1, samples: frames[1] });
    port.postMessage({ type: 'frame', index: 1, samples: frames[1].subarray(1) });
    port.postMessage({ type: 'table', n: 256, rows: 1, layers: 1, samples: [frames[0], frames[1].subarray(1)] });
    expect(page.messages()).toEqual([]);
    // An edit afterwards goes out.
    port.postMessage({ type: 'frame', index: 0, samples: frames[0].map((x) => -x) });
    expect(page.messages().map((m) => [m.type, m.index])).toEqual([['frame', 0]]);
  });

  it('refuses a table over the plug-in’s size budget', async () => {
    const { page, port, refused } = await bridged();
    const frame = new Float32Array(4096);
    const count = page.bridge.maxTableSamples / 4096 + 1;
    port.postMessage({ type: 'table', n: 4096, rows: 1, layers: 1, samples: new Array<Float32Array>(count).fill(frame) });
    port.postMessage({ type: 'frame', index: 0, samples: frame });
    expect(page.messages()).toEqual([]);
    expect(refused).toEqual([page.bridge.tableTooLarge]);
  });
});

describe('a page edit inside the plug-in', () => {
  it('reaches the plug-in as the edited frame, bit for bit', async () => {
    const page = await loadPluginPage();
    const { AudioEngine: PageEngine } = await import('$lib/audio/audioEngine.svelte');
    let frames = sines(4, 2048, 5);
    const e = new PageEngine({ isPlugin: true, createBridge: () => page.session.createAudioBridge({ pageFrames: () => frames }) });
    await e.ensure();
    page.bridge.openReadyGate();
    e.setTable(frames);
    const edited = frames.slice();
    edited[3] = sines(1, 2048, 6)[0];
    frames = edited;
    e.setTable(edited);
    const [table, frame] = page.messages();
    expect(table).toMatchObject({ type: 'table', frameSize: 2048 });
    expect(frame).toMatchObject({ type: 'frame', index: 3 });
    expect(sameBits(page.bridge.base64ToFloats(frame.data as string), edited[3])).toBe(true);
  });
});
