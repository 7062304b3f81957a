// Notes while a large table arrives at the oscillator in parts, as the engine
// sends a whole-table change: a held note is released in the quantum its
// noteOff comes, a note started meanwhile sounds at once, both on the table
// that plays, and the new table switches in once, complete, the quantum its
// last part is in, with the crossfade. The output equals the native engine's
// for the same notes and a table swap at that quantum (the parity tests'
// tolerance).

import { beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, tableParts, tableStartMessage, transferPlan } from '$lib/audio/mipChains';
import { STAGE_RELEASE } from '../../src/worklet/modulation';
import type { PlayTable } from '../../src/worklet/playTable';
import { richTable, settingsWith } from './fixtures';
import { QUANTUM, compare, renderNative, renderWorklet, requireRenderer, type Scenario } from './parityHarness';

/** As the engine sends a large table: parts of at most 1 MB. */
const PART_SAMPLES = 1 << 18;
/** Chains and the native renderer's input for two tables of 1024 frames of 4096 take a while. */
const TIMEOUT = 300_000;

beforeAll(async () => {
  requireRenderer();
  await init();
});

/**
 * `count` frames of `size` samples, each a blend of two of eight rich frames
 * (quick to make at any count, and every frame differs).
 */
function largeTable(count: number, size: number, seed: number): Float32Array[] {
  const base = richTable(8, size, seed);
  return Array.from({ length: count }, (_, i) => {
    const t = i / count;
    const a = base[i % 8];
    const b = base[(i + 3) % 8];
    return Float32Array.from(a, (x, k) => x * (1 - t) + b[k] * t);
  });
}

function sameSamples(a: Float32Array, b: Float32Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const cases = [
  { shape: '256 x 2048', count: 256, size: 2048 },
  { shape: '1024 x 4096', count: 1024, size: 4096 },
];

describe('notes while a large table arrives in parts', () => {
  it.each(cases)('$shape: notes act at once and the table switches once, at its last part', { timeout: TIMEOUT }, ({ count, size }) => {
    const playing = largeTable(count, size, 1);
    const next = largeTable(count, size, 2);
    const cache = new MipCache();
    // A whole-table change: every frame new, the shape kept.
    const plan = transferPlan({ frames: playing, n: size, rows: 1, layers: 1 }, next, 1, 1);
    const parts = [...tableParts(next, plan, (f) => cache.chain(f), PART_SAMPLES)];
    expect(parts.length).toBeGreaterThanOrEqual(3);
    const startAt = 8 * QUANTUM;
    // One part before each quantum from the start; the noteOff right behind the
    // change, the noteOn behind the second part.
    const lastPartAt = startAt + (parts.length - 1) * QUANTUM;
    const messages = new Map<number, unknown[]>();
    parts.forEach((part, k) => messages.set(startAt + k * QUANTUM, [part]));
    messages.get(startAt)!.unshift(tableStartMessage(next, 1, 1, plan));
    messages.get(startAt)!.push({ type: 'noteOff', note: 60 });
    messages.get(startAt + QUANTUM)!.push({ type: 'noteOn', note: 64, velocity: 0.8 });
    messages.set(lastPartAt + QUANTUM, [{ type: 'tableEnd' }]);

    const scenario: Scenario = {
      name: `notes while ${count} x ${size} arrives`,
      frames: playing,
      settings: settingsWith((s) => (s.adsr = { a: 0.005, d: 0.1, s: 0.7, r: 0.2 })),
      position: [0.3, 0, 0],
      // The notes during the arrival go with its parts (below).
      events: [
        { at: 0, type: 'noteOn', key: 60, velocity: 0.8 },
        { at: Math.round((0.3 * 48000) / QUANTUM) * QUANTUM, type: 'noteOff', key: 64 },
      ],
      length: Math.round((0.6 * 48000) / QUANTUM) * QUANTUM,
    };

    const switches: Array<{ at: number; table: PlayTable; fadeFrom: PlayTable | null }> = [];
    let first: PlayTable | null = null;
    let released = false;
    let started = false;
    const worklet = renderWorklet(scenario, {
      cache,
      messages,
      beforeQuantum: (osc, at) => {
        first ??= osc.table;
        const last = switches.at(-1)?.table ?? first;
        if (osc.table !== last) switches.push({ at, table: osc.table!, fadeFrom: osc.fadeFrom });
        const voice = (note: number) => osc.voices.find((v) => v.active && v.note === note);
        if (at === startAt) released = voice(60)?.gate === false && voice(60)?.env.stage === STAGE_RELEASE;
        if (at === startAt + QUANTUM) started = voice(64)?.gate === true;
      },
    });
    expect(released, 'the held note releases in the quantum its noteOff comes').toBe(true);
    expect(started, 'the note started during the arrival sounds at once').toBe(true);
    expect(switches.map((s) => s.at)).toEqual([lastPartAt]);
    const [{ table, fadeFrom }] = switches;
    expect(fadeFrom, 'the old table fades out').toBe(first);
    expect(table.frames.length).toBe(count);
    expect(table.frames.every((chain, i) => sameSamples(chain, cache.chain(next[i])))).toBe(true);

    // The native engine: the same notes, and the table swapped at that quantum.
    const native = renderNative({
      ...scenario,
      events: [
        ...scenario.events,
        { at: startAt, type: 'noteOff', key: 60 },
        { at: startAt + QUANTUM, type: 'noteOn', key: 64, velocity: 0.8 },
        { at: lastPartAt, type: 'table', frameSize: size, frames: next },
      ],
    });
    const r = compare(scenario.name, native, worklet.output, scenario);
    expect(r.peak, 'the scenario makes sound').toBeGreaterThan(0.01);
    expect(r.spansWorklet, 'note starts and ends').toEqual(r.spansNative);
    expect(r.rmsError, 'per-32-sample RMS').toBeLessThanOrEqual(0.001);
    expect(r.onsetError, 'samples in the first 0.2 s of each note').toBeLessThanOrEqual(1e-3);
  });
});
