// The memory of the tables the oscillator lets go goes back to the page, handed
// over: only buffers no table in play reads, so that the sound is the same as
// when nothing goes back, and the page fills them with the next table's parts.

import { describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, PartBuffers, tableMessage, tableParts, tableStartMessage, transferPlan } from '$lib/audio/mipChains';
import type { OscReport } from '../../src/worklet/messages';
import { WavetableOsc } from '../../src/worklet/wavetableOsc';
import { richTable } from './fixtures';

await init();

const QUANTUM = 128;
const cache = new MipCache();
const chain = (f: Float32Array) => cache.chain(f);

/** An oscillator whose reports are handed over as a message port does it (the buffers listed are detached here). */
function rig(handOver: boolean) {
  const spare: ArrayBuffer[] = [];
  const osc = new WavetableOsc(48000, (report: OscReport, transfer?: ArrayBuffer[]) => {
    const copy = handOver ? structuredClone(report, { transfer }) : report;
    if (copy.type === 'spare') spare.push(...copy.buffers);
  });
  const out = new Float32Array(QUANTUM);
  const params = { position: new Float32Array([0.4]) };
  const quantum = () => {
    osc.process([out], params);
    return out.slice();
  };
  return { osc, spare, quantum };
}

/** The messages of a whole-table change in parts, or (with `index`) of a change of one frame sent in parts too. */
function changeInParts(last: Float32Array[], next: Float32Array[], partSamples: number) {
  const plan = transferPlan({ frames: last, n: last[0].length, rows: 1, layers: 1 }, next, 1, 1);
  return [
    tableStartMessage(next, 1, 1, plan),
    ...tableParts(next, plan, chain, partSamples, new PartBuffers(partSamples, 0)),
    { type: 'tableEnd' },
  ];
}

describe('tables let go', () => {
  it('hand back only the buffers no table in play reads, and sound the same', () => {
    const handing = rig(true);
    const keeping = rig(false);
    let frames = richTable(6, 256, 1);
    // Each step: the messages, then quanta rendered.
    const steps: Array<[unknown[], number]> = [[[tableMessage(frames, 1, 1, chain), { type: 'noteOn', note: 60 }], 4]];
    for (let k = 0; k < 6; k++) {
      const next = frames.slice();
      // Some steps change every frame, some two (the others kept from the table before), some one by "frame".
      if (k % 3 === 0) for (let i = 0; i < next.length; i++) next[i] = richTable(1, 256, 10 + 10 * k + i)[0];
      else if (k % 3 === 1) [1, 4].forEach((i) => (next[i] = richTable(1, 256, 100 + 10 * k + i)[0]));
      else next[2] = richTable(1, 256, 200 + k)[0];
      const messages = k % 3 === 2 ? [{ type: 'frame', index: 2, mips: chain(next[2]) }] : changeInParts(frames, next, 2 * 768);
      // Two switches within one crossfade, and one after it ended.
      steps.push([messages, k % 2 === 0 ? 1 : 6]);
      frames = next;
    }
    steps.push([[{ type: 'allOff' }], 40], [changeInParts(frames, richTable(6, 256, 300), 768), 2]);
    for (const [messages, quanta] of steps) {
      for (const message of messages) {
        handing.osc.onMessage(structuredClone(message));
        keeping.osc.onMessage(structuredClone(message));
      }
      for (let q = 0; q < quanta; q++) expect(handing.quantum()).toEqual(keeping.quantum());
    }
    expect(handing.spare.length).toBeGreaterThan(0);
    const inPlay = new Set([handing.osc.table, handing.osc.fadeFrom].flatMap((t) => t?.frames.map((c) => c.buffer) ?? []));
    expect(handing.spare.some((buffer) => inPlay.has(buffer))).toBe(false);
    expect([...inPlay].every((buffer) => buffer.byteLength > 0)).toBe(true);
    expect(new Set(handing.spare).size).toBe(handing.spare.length);
  });
});

describe('part buffers', () => {
  it('fills the buffers handed back again, keeping up to its limit', () => {
    const buffers = new PartBuffers(1024, 2048);
    const first = buffers.take(1000);
    expect([first.length, first.buffer.byteLength]).toEqual([1000, 4096]);
    const other = new ArrayBuffer(4096);
    // Two fit the limit; a buffer of another size, or no buffer, is not kept.
    buffers.give([new ArrayBuffer(100), first.buffer, 'x', other, new ArrayBuffer(4096)]);
    expect(buffers.count).toBe(2);
    const again = [buffers.take(500), buffers.take(1024)];
    expect(again.map((a) => [a.buffer, a.length])).toEqual([
      [other, 500],
      [first.buffer, 1024],
    ]);
    expect(buffers.count).toBe(0);
    expect(buffers.take(2000).length).toBe(2000);
  });
});
