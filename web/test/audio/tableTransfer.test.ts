// Large tables on their way to an oscillator that takes them in parts (the
// worklet's), and the chains the engine keeps: only those of the tables in
// use, plus a bounded spare of recently let-go ones.

import { describe, expect, it, vi } from 'vitest';
import { init, mipmaps } from '$lib/lumencore';
import { AudioEngine, mipLevelCount } from '$lib/audio/audioEngine.svelte';
import { MipCache } from '$lib/audio/mipChains';
import { WavetableOsc } from '../../src/worklet/wavetableOsc';
import { FakeAudio, FakeContext, FakeNode, fakeStart } from './fakeAudio';
import { defaultSettings, richTable } from './fixtures';
import { untilTask } from '../support/untilTask';

await init();

const PART_SAMPLES = 1 << 18;
/** Generous: chains of thousands of frames are computed, on what may be a cold, busy machine. */
const TIMEOUT = 120_000;

function engine(audio = new FakeAudio(true)) {
  const e = new AudioEngine({ isPlugin: false, startStandalone: fakeStart(audio), log: vi.fn(), now: () => 0 });
  return { e, audio };
}

/** `count` frames of `size` samples: each a sine of a harmonic picked by its index and `seed`. */
const sines = (count: number, size: number, seed: number) =>
  Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: size }, (_, i) => Math.sin((2 * Math.PI * (1 + ((f + seed) % 7)) * i) / size + seed)),
  );

const chainOf = (f: Float32Array) => Array.from(mipmaps(f, mipLevelCount(f.length)));

/** An oscillator fed every message `node` was posted; it has taken them all in as they came. */
function oscillatorAfter(node: FakeNode): WavetableOsc {
  const osc = new WavetableOsc(48000, () => {});
  for (const message of node.posted) osc.onMessage(structuredClone(message));
  expect(osc.arrival).toBeNull();
  return osc;
}

describe('tables in parts', () => {
  it('sends a large table in parts of at most 1 MB with their buffers handed over; a note after it follows its end', async () => {
    const { e, audio } = engine();
    const frames = sines(96, 2048, 1);
    e.setTable(frames);
    await e.noteOn(60);
    await e.settled();
    const node = audio.node;
    const types = node.types();
    expect(types[0]).toBe('tableStart');
    expect(types.slice(-2)).toEqual(['tableEnd', 'noteOn']);
    const parts = node.posted.filter((m) => m.type === 'tablePart');
    expect(types).toHaveLength(parts.length + 3);
    expect(parts.length).toBeGreaterThan(1);
    expect(node.posted[0]).toMatchObject({ n: 2048, count: 96, coming: 96, keep: false });
    parts.forEach((part, k) => {
      const chains = part.chains as Float32Array;
      expect(chains.length).toBeLessThanOrEqual(PART_SAMPLES);
      const [indices, samples] = node.transfers[k + 1];
      expect([indices === (part.indices as Int32Array).buffer, samples === chains.buffer]).toEqual([true, true]);
    });
    const osc = oscillatorAfter(node);
    expect(osc.table!.frames.map((c) => Array.from(c))).toEqual(frames.map(chainOf));
    expect(osc.voices.some((v) => v.active && v.note === 60)).toBe(true);
  });

  it('sends the changed frames of a large change in parts that keep the others, and a small change as frames', async () => {
    const { e, audio } = engine();
    const frames = sines(96, 2048, 2);
    e.setTable(frames);
    await e.ensure();
    await e.settled();
    const next = frames.slice();
    for (let i = 10; i < 60; i++) next[i] = sines(1, 2048, 100 + i)[0];
    e.setTable(next);
    await e.settled();
    const start = audio.node.posted.filter((m) => m.type === 'tableStart').at(-1);
    expect(start).toMatchObject({ count: 96, coming: 50, keep: true });
    // Back to the first table (an undo), whose chains are still at hand: in parts too.
    const sent = audio.node.posted.length;
    e.setTable(frames);
    await e.settled();
    expect(audio.node.types()[sent]).toBe('tableStart');
    expect(audio.node.types().at(-1)).toBe('tableEnd');
    e.setTable(next);
    await e.settled();
    const edited = next.slice();
    edited[3] = sines(1, 2048, 7)[0];
    e.setTable(edited);
    expect(audio.node.types().at(-1)).toBe('frame');
    const osc = oscillatorAfter(audio.node);
    expect(osc.table!.frames.map((c) => Array.from(c))).toEqual(edited.map(chainOf));
  });

  it('sends the next parts in the buffers the oscillator hands back', async () => {
    const { e, audio } = engine();
    e.setTable(sines(96, 2048, 4));
    await e.ensure();
    await e.settled();
    const handedBack = [new ArrayBuffer(PART_SAMPLES * 4), new ArrayBuffer(PART_SAMPLES * 4)];
    audio.node.report({ type: 'spare', buffers: handedBack });
    const sent = audio.node.posted.length;
    const next = sines(96, 2048, 5);
    e.setTable(next);
    await e.settled();
    const parts = audio.node.posted.slice(sent).filter((m) => m.type === 'tablePart');
    expect(parts.length).toBeGreaterThan(2);
    const [first, second] = parts.map((part) => (part.chains as Float32Array).buffer);
    expect([first === handedBack[1], second === handedBack[0]]).toEqual([true, true]);
    expect(oscillatorAfter(audio.node).table!.frames.map((c) => Array.from(c))).toEqual(next.map(chainOf));
  });

  it('gives a new oscillator the whole table when the old one fails while parts go', async () => {
    const { e, audio } = engine();
    await e.ensure();
    const frames = sines(96, 2048, 3);
    e.setTable(frames);
    const failed = audio.node;
    failed.die();
    await e.settled();
    expect(audio.node).not.toBe(failed);
    expect(audio.node.posted[0]).toMatchObject({ type: 'tableStart', keep: false, coming: 96 });
    expect(oscillatorAfter(audio.node).table!.frames.map((c) => Array.from(c))).toEqual(frames.map(chainOf));
  });
});

describe('messages while a large table is on its way', () => {
  const isTableMessage = (type: string) => ['table', 'frame', 'tableStart', 'tablePart', 'tableEnd'].includes(type);

  /** What each form's output holds after the messages posted to it: its frames' chains, or their samples. */
  const holds = {
    chainParts: (node: FakeNode) => oscillatorAfter(node).table!.frames.map((c) => Array.from(c)),
    chains: (node: FakeNode) => replay(node, 'frames', 'mips'),
    samples: (node: FakeNode) => replay(node, 'samples', 'samples'),
  };
  function replay(node: FakeNode, tableKey: string, frameKey: string): number[][] {
    let held: Float32Array[] = [];
    for (const m of node.posted) {
      if (m.type === 'table') held = [...(m[tableKey] as Float32Array[])];
      if (m.type === 'frame') held[m.index as number] = m[frameKey] as Float32Array;
    }
    return held.map((f) => Array.from(f));
  }
  /** The table messages of one transfer, in the order each form sends them. */
  const oneTransfer = {
    chainParts: /^tableStart( tablePart)+ tableEnd$/,
    chains: /^(frame ){95}frame$/,
    samples: /^(frame ){95}frame$/,
  };

  /** An engine whose output takes tables in `form`, with a first table sent. */
  async function running(form: 'chainParts' | 'chains' | 'samples') {
    let node: () => FakeNode;
    let e: AudioEngine;
    if (form === 'samples') {
      const bridge = new FakeNode(() => {});
      const context = new FakeContext();
      e = new AudioEngine({ isPlugin: true, createBridge: () => ({ node: bridge, context }), log: vi.fn(), now: () => 0 });
      node = () => bridge;
    } else {
      const made = engine(new FakeAudio(form === 'chainParts'));
      e = made.e;
      node = () => made.audio.node;
    }
    e.setTable(sines(96, 2048, 30));
    await e.ensure();
    await e.settled();
    return { e, node: node() };
  }

  it.each(['chainParts', 'chains', 'samples'] as const)(
    '%s: notes, controls and settings go at once; the latest table follows, its messages in order',
    { timeout: TIMEOUT },
    async (form) => {
      const { e, node } = await running(form);
      const before = node.posted.length;
      e.setTable(sines(96, 2048, 31));
      void e.noteOn(60);
      void e.control({ wheel: 0.5 });
      e.setSynth(defaultSettings());
      expect(node.types().slice(before)).toEqual(['noteOn', 'control', 'synth']);
      // A newer table asked for while that one is prepared replaces it.
      const latest = sines(96, 2048, 32);
      e.setTable(latest);
      // While the table goes, a release goes at once too.
      await untilTask(() => node.types().slice(before).some(isTableMessage), 'the first table message');
      const at = node.posted.length;
      e.noteOff(60);
      expect(node.types().slice(at)).toEqual(['noteOff']);
      await e.settled();
      const tableTypes = node.types().slice(before).filter(isTableMessage);
      expect(tableTypes.join(' ')).toMatch(oneTransfer[form]);
      const expected = form === 'samples' ? latest.map((f) => Array.from(f)) : latest.map(chainOf);
      expect(holds[form](node)).toEqual(expected);
    },
  );
});

describe('chains kept', () => {
  it('lets go of the chains of frames no table uses, keeping the latest up to the spare', () => {
    const cache = new MipCache(3 * 768);
    const frames = richTable(6, 256, 4);
    const chains = frames.map((f) => cache.chain(f));
    cache.keepOnly([frames.slice(0, 2), undefined]);
    // Two in use and the last three let go (the spare holds three); the first one let go is gone.
    expect(cache.samples).toBe(5 * 768);
    expect(frames.map((f) => cache.has(f))).toEqual([true, true, false, true, true, true]);
    expect(cache.chain(frames[4])).toBe(chains[4]);
    expect(cache.chain(frames[2])).not.toBe(chains[2]);
    expect(Array.from(cache.chain(frames[2]))).toEqual(Array.from(chains[2]));
  });

  it('keeps the chains of the tables in use only, however many whole-table changes went before', { timeout: TIMEOUT }, async () => {
    const { e, audio } = engine(new FakeAudio(false));
    await e.ensure();
    const chainLength = mipmaps(new Float32Array(2048), mipLevelCount(2048)).length;
    let frames: Float32Array[] = [];
    for (let k = 0; k < 40; k++) {
      frames = sines(96, 2048, 10 + k);
      e.setTable(frames);
      await e.settled();
    }
    // The white box: the engine's chain cache.
    const cache = (e as unknown as { mips: MipCache }).mips;
    expect(cache.samples).toBeLessThanOrEqual(96 * chainLength + (1 << 24));
    expect(cache.has(frames[0])).toBe(true);
  });
});
