// Rendering allocates nothing once running: many quanta of eight voices leave
// the young generation of the heap where it was and trigger no collection, in
// every benchmark case (moving points, filters, crossfades restarted every
// quantum) and with its periodic reports.

import { getHeapSpaceStatistics, setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { PerformanceObserver } from 'node:perf_hooks';
import { describe, expect, it, vi } from 'vitest';
import { init } from '$lib/lumencore';
import { benchCases, benchRig } from './benchCases';

await init();

setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc') as () => void;

function youngBytes(): number {
  return getHeapSpaceStatistics()
    .filter((s) => s.space_name === 'new_space' || s.space_name === 'new_large_object_space')
    .reduce((sum, s) => sum + s.space_used_size, 0);
}

/** Young-generation bytes allocated and collections seen while `run` runs. */
async function measure(run: () => void): Promise<{ bytes: number; collections: number }> {
  let collections = 0;
  let start = 0;
  let end = 0;
  let markerSeen = false;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.startTime >= start && entry.startTime <= end) collections++;
      else if (entry.startTime > end) markerSeen = true;
    }
  });
  observer.observe({ entryTypes: ['gc'] });
  collect();
  start = performance.now();
  const before = youngBytes();
  run();
  const after = youngBytes();
  end = performance.now();
  // Collection entries are delivered later, in order: one more collection after
  // the run marks the end, and once its entry is in, every earlier one is too.
  collect();
  await vi.waitFor(() => expect(markerSeen).toBe(true), { timeout: 10_000, interval: 5 });
  observer.disconnect();
  return { bytes: after - before, collections };
}

const QUANTA = 10000;
/** Generous: a cold, busy machine renders these slowly. */
const TIMEOUT = 120_000;

/**
 * The quietest of three rounds of QUANTA quanta after a warm-up: a round may
 * catch the compiler re-optimising something once, but an allocation in
 * rendering shows in every round (16 bytes × 10000 quanta = 160 kB).
 */
async function quietestRound(quantum: () => void): Promise<{ bytes: number; collections: number }> {
  for (let i = 0; i < 3000; i++) quantum();
  let best = { bytes: Infinity, collections: Infinity };
  for (let round = 0; round < 3; round++) {
    const r = await measure(() => {
      for (let i = 0; i < QUANTA; i++) quantum();
    });
    if (r.collections < best.collections || (r.collections === best.collections && r.bytes < best.bytes)) best = r;
  }
  return best;
}

describe('steady-state rendering', () => {
  it.each(benchCases.map((c) => [c.name, c] as const))('%s allocates nothing over 10000 quanta', { timeout: TIMEOUT }, async (_name, c) => {
    const rig = benchRig(c);
    const { bytes, collections } = await quietestRound(() => rig.quantum());
    expect(collections).toBe(0);
    // What remains is the heap statistics' own answer.
    expect(bytes).toBeLessThan(16 * 1024);
  });

  it('catches an allocation of one small object per quantum', { timeout: TIMEOUT }, async () => {
    const rig = benchRig(benchCases[0]);
    const kept: unknown[] = [];
    const { bytes, collections } = await quietestRound(() => {
      rig.quantum();
      kept.length = 0;
      kept.push({ at: kept });
    });
    expect(bytes > 16 * 1024 || collections > 0).toBe(true);
  });
});
