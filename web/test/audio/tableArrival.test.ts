// Tables arriving at the oscillator in parts: it plays the table it has until
// every part has come, then switches as it would on a whole "table" at that
// quantum. Messages that are no table act at once meanwhile; table messages
// keep their order.

import { describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, tableMessage, tableParts, tableStartMessage, transferPlan, type TransferPlan } from '$lib/audio/mipChains';
import type { PlayTable } from '../../src/worklet/playTable';
import { WavetableOsc } from '../../src/worklet/wavetableOsc';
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
  it('plays the old table while its parts come, and sounds as if it had come whole at the quantum of its last part', () => {
    const old = richTable(8, 256, 1);
    const next = richTable(48, 256, 2);
    const parted = rig();
    const reference = rig();
    for (const r of [parted, reference]) {
      r.osc.onMessage(tableMessage(old, 1, 1, chain));
      r.osc.onMessage({ type: 'noteOn', note: 57 });
      for (let q = 0; q < 4; q++) r.quantum();
    }
    const playing = parted.osc.table;
    // Eight chains of 768 samples a part: six parts, one before each quantum.
    const [start, ...rest] = partsOf(next, whole(next), 8 * 768);
    const parts = rest.slice(0, -1);
    expect(parts).toHaveLength(6);
    parted.osc.onMessage(start);
    for (let k = 0; k < parts.length; k++) {
      parted.osc.onMessage(parts[k]);
      // A note sent during the arrival plays at once, on the table that plays.
      if (k === 1) {
        parted.osc.onMessage({ type: 'noteOn', note: 64 });
        reference.osc.onMessage({ type: 'noteOn', note: 64 });
      }
      if (k === parts.length - 1) reference.osc.onMessage(tableMessage(next, 1, 1, chain));
      expect(parted.osc.table === playing).toBe(k < parts.length - 1);
      expect(parted.quantum()).toEqual(reference.quantum());
    }
    parted.osc.onMessage(rest.at(-1)!);
    for (let q = 0; q < 8; q++) expect(parted.quantum()).toEqual(reference.quantum());
    expect(parted.osc.table!.frames).toEqual(reference.osc.table!.frames);
    expect(parted.osc.voices.filter((v) => v.active)).toHaveLength(2);
    expect(parted.osc.arrival).toBeNull();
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

  it('switches tables in the order sent: table messages after a start wait for its end', () => {
    const { osc } = rig();
    const switched: PlayTable[] = [];
    const setTable = osc.setTable.bind(osc);
    osc.setTable = (table) => {
      switched.push(table);
      setTable(table);
    };
    const first = richTable(4, 256, 20);
    osc.onMessage(tableMessage(first, 1, 1, chain));
    const second = richTable(4, 256, 21);
    const [start, ...rest] = partsOf(second, transferPlan({ frames: first, n: 256, rows: 1, layers: 1 }, second, 1, 1), 768);
    expect(rest).toHaveLength(5);
    const edit = richTable(1, 256, 22)[0];
    const third = richTable(2, 512, 23);
    osc.onMessage(start);
    osc.onMessage(rest[0]);
    // Sent while the second table arrives: a frame of it, then a table of another shape.
    osc.onMessage({ type: 'frame', index: 0, mips: cache.chain(edit) });
    osc.onMessage(tableMessage(third, 1, 1, chain));
    for (const message of rest.slice(1, 3)) osc.onMessage(message);
    expect(switched).toHaveLength(1);
    osc.onMessage(rest[3]);
    const chains = (table: PlayTable) => table.frames.map((c) => Array.from(c));
    const chainsOf = (frames: Float32Array[]) => frames.map((f) => Array.from(cache.chain(f)));
    expect(switched.map(chains)).toEqual([chainsOf(first), chainsOf(second), chainsOf([edit, ...second.slice(1)]), chainsOf(third)]);
    osc.onMessage(rest[4]);
    expect(switched).toHaveLength(4);
  });

  it('drops a table whose parts did not all come', () => {
    const { osc, quantum } = rig();
    const frames = richTable(4, 256, 6);
    for (const message of partsOf(frames, whole(frames), 768)) osc.onMessage(message);
    quantum();
    const playing = osc.table;
    expect(playing).not.toBeNull();
    const next = richTable(4, 256, 7);
    const cut = partsOf(next, whole(next), 768);
    for (const message of [...cut.slice(0, 3), cut.at(-1)!, { type: 'noteOn', note: 60 }]) osc.onMessage(message);
    quantum();
    expect(osc.table).toBe(playing);
    expect(osc.voices.some((v) => v.active && v.note === 60)).toBe(true);
  });

  it('takes the parts as they come, and still renders finite sound from a part with non-finite samples', () => {
    const { osc, quantum } = rig();
    const frames = richTable(4, 256, 9);
    const [start, ...rest] = partsOf(frames, whole(frames), 768);
    const part = rest[1] as { chains: Float32Array };
    part.chains.fill(NaN, 0, 300);
    part.chains[400] = Infinity;
    osc.onMessage(start);
    for (const message of rest) osc.onMessage(message);
    osc.onMessage({ type: 'noteOn', note: 60 });
    expect(Number.isNaN(osc.table!.frames[1][5])).toBe(true);
    for (let q = 0; q < 40; q++) expect(quantum().every((x) => Number.isFinite(x))).toBe(true);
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
    // A part that brings a frame already in spoils the table too, even when the count adds up.
    osc.onMessage(tableMessage(frames, 1, 1, chain));
    const playing = osc.table;
    const next = frames.slice();
    next[1] = richTable(1, 256, 11)[0];
    next[2] = richTable(1, 256, 12)[0];
    const [start, first, , end] = partsOf(next, transferPlan({ frames, n: 256, rows: 1, layers: 1 }, next, 1, 1), 768);
    for (const message of [start, first, first, end]) osc.onMessage(message);
    expect(osc.table).toBe(playing);
  });
});

describe('chains for the oscillator', () => {
  it('are made clean where they are made: no non-finite or denormal sample', () => {
    const frame = richTable(1, 256, 10)[0];
    frame[3] = NaN;
    const silent = new Float32Array(256).fill(Math.fround(1e-42));
    const mips = new MipCache();
    for (const f of [frame, silent]) {
      const c = mips.chain(f);
      expect(c.every((x) => Number.isFinite(x) && (x === 0 || Math.abs(x) >= 1.1754943508222875e-38))).toBe(true);
    }
  });
});
