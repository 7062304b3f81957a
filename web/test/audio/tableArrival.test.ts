// Tables arriving at the oscillator in parts: it plays the table it has until
// every part has come and been taken in (a bounded number of samples per
// quantum), then switches as it would on a whole "table", and the messages
// sent after the table's start act after the switch.

import { describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, tableMessage, tableParts, tableStartMessage, transferPlan, type TransferPlan } from '$lib/audio/mipChains';
import { ARRIVAL_SAMPLES_PER_QUANTUM, WavetableOsc } from '../../src/worklet/wavetableOsc';
import { richTable } from './fixtures';

await init();

const RATE = 48000;
const QUANTUM = 128;
const cache = new MipCache();
const chain = (f: Float32Array) => cache.chain(f);

function rig() {
  const osc = new WavetableOsc(RATE, () => {});
  const params = { position: new Float32Array([0.3]) };
  const out = new Float32Array(QUANTUM);
  /** Renders one quantum; answers a copy of it. */
  const quantum = () => {
    osc.process([out], params);
    return out.slice();
  };
  return { osc, quantum };
}

/** The messages that send `frames` in parts of `partSamples`, after `last`. */
function partsOf(frames: Float32Array[], plan: TransferPlan, partSamples = 1 << 14) {
  return [tableStartMessage(frames, 1, 1, plan), ...tableParts(frames, plan, chain, partSamples), { type: 'tableEnd' }];
}

const whole = (frames: Float32Array[]) => transferPlan(null, frames, 1, 1);

describe('a table in parts', () => {
  it('plays the old table until it is all in, then sounds as if it had come whole at that quantum', () => {
    const old = richTable(8, 256, 1);
    // Enough chain samples (768 per frame) to take three quanta to come in.
    const next = richTable(Math.ceil((2.5 * ARRIVAL_SAMPLES_PER_QUANTUM) / 768), 256, 2);
    const parted = rig();
    const reference = rig();
    for (const r of [parted, reference]) {
      r.osc.onMessage(tableMessage(old, 1, 1, chain));
      r.osc.onMessage({ type: 'noteOn', note: 57 });
      for (let q = 0; q < 4; q++) r.quantum();
    }
    const playing = parted.osc.table;
    for (const message of partsOf(next, whole(next))) parted.osc.onMessage(message);
    // A note sent after the table waits for it.
    parted.osc.onMessage({ type: 'noteOn', note: 64 });
    for (let q = 0; q < 2; q++) {
      expect(parted.quantum()).toEqual(reference.quantum());
      expect(parted.osc.table).toBe(playing);
      expect(parted.osc.voices.filter((v) => v.active)).toHaveLength(1);
    }
    reference.osc.onMessage(tableMessage(next, 1, 1, chain));
    reference.osc.onMessage({ type: 'noteOn', note: 64 });
    for (let q = 0; q < 8; q++) expect(parted.quantum()).toEqual(reference.quantum());
    expect(parted.osc.table).not.toBe(playing);
    expect(parted.osc.table!.frames).toEqual(reference.osc.table!.frames);
    expect(parted.osc.voices.filter((v) => v.active)).toHaveLength(2);
  });

  it('changes only the frames sent when it keeps the others, all at once', () => {
    const { osc, quantum } = rig();
    const frames = richTable(6, 256, 3);
    osc.onMessage(tableMessage(frames, 1, 1, chain));
    const before = osc.table!;
    const next = frames.slice();
    next[1] = richTable(1, 256, 4)[0];
    next[4] = richTable(1, 256, 5)[0];
    const plan = transferPlan({ frames, n: 256, rows: 1, layers: 1 }, next, 1, 1);
    expect(plan).toEqual({ whole: false, indices: [1, 4] });
    // One chain per part: the first part alone changes nothing.
    const messages = partsOf(next, plan, 1);
    osc.onMessage(messages[0]);
    osc.onMessage(messages[1]);
    quantum();
    expect(osc.table).toBe(before);
    osc.onMessage(messages[2]);
    osc.onMessage(messages[3]);
    quantum();
    const after = osc.table!;
    expect([0, 2, 3, 5].every((i) => after.frames[i] === before.frames[i])).toBe(true);
    expect([1, 4].map((i) => Array.from(after.frames[i]))).toEqual([1, 4].map((i) => Array.from(cache.chain(next[i]))));
  });

  it('zeroes non-finite samples, and drops a table whose parts did not all come', () => {
    const { osc, quantum } = rig();
    const frames = richTable(4, 256, 6);
    const [start, ...parts] = partsOf(frames, whole(frames), 768);
    (parts[1] as { chains: Float32Array }).chains[5] = NaN;
    (parts[2] as { chains: Float32Array }).chains[7] = -Infinity;
    osc.onMessage(start);
    for (const part of parts) osc.onMessage(part);
    quantum();
    expect(osc.table!.frames[1][5]).toBe(0);
    expect(osc.table!.frames[2][7]).toBe(0);
    const playing = osc.table;
    const next = richTable(4, 256, 7);
    const cut = partsOf(next, whole(next), 768);
    for (const message of [...cut.slice(0, 3), cut.at(-1)!, { type: 'noteOn', note: 60 }]) osc.onMessage(message);
    quantum();
    expect(osc.table).toBe(playing);
    expect(osc.voices.some((v) => v.active && v.note === 60)).toBe(true);
  });

  it('lets go of a malformed start or part without stopping the messages after it', () => {
    const { osc, quantum } = rig();
    const frames = richTable(4, 256, 8);
    const messages = partsOf(frames, whole(frames), 768);
    osc.onMessage({ ...messages[0], count: 3 });
    for (const message of messages.slice(1)) osc.onMessage(message);
    osc.onMessage(messages[0]);
    osc.onMessage({ type: 'tablePart', indices: new Int32Array([9]), chains: new Float32Array(768) });
    for (const message of messages.slice(1)) osc.onMessage(message);
    osc.onMessage({ type: 'noteOn', note: 62 });
    quantum();
    expect(osc.table).toBeNull();
    expect(osc.arrival).toBeNull();
    expect(osc.voices.some((v) => v.active && v.note === 62)).toBe(true);
  });
});
