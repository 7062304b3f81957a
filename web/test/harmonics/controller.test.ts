// The harmonics bars' pointer handling on the real table model.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameMagnitudes } from '$lib/lumencore';
import { BoundsStore } from '$lib/editor/bounds.svelte';
import { HarmonicsController } from '$lib/harmonics/controller';
import { HarmonicsModeStore } from '$lib/harmonics/mode.svelte';
import { frameMean } from '$lib/harmonics/phases';
import { TableModel } from '$lib/table';
import { loadLibrary, wave } from '../support/tables';
import { undoSteps } from '../editor/support';

beforeAll(loadLibrary);

const n = 2048;

function bars() {
  const table = new TableModel();
  table.load('Test', [wave(n, 1, 0.5, -0.25), wave(n, 2, 0.5)]);
  const pending: (() => void)[] = [];
  const mode = new HarmonicsModeStore();
  const controller = new HarmonicsController({ table, bounds: new BoundsStore(), mode, schedule: (run) => pending.push(run) });
  controller.width = 640; // 10 px per bar
  controller.height = 100;
  controller.bars = 64;
  let updates = 0;
  const setLive = table.setFramesLive.bind(table);
  table.setFramesLive = (changes) => {
    updates++;
    setLive(changes);
  };
  return { table, controller, mode, pending, updates: () => updates };
}

describe('HarmonicsController', () => {
  it('a drag sets the bars it crosses in every target, one update per frame and one undo step', () => {
    const r = bars();
    r.table.selectAll();
    expect(r.controller.press(15, 50)).toBe(true); // harmonic 2 at a quarter of the scale
    expect(r.updates()).toBe(1);
    r.controller.move(35, 50);
    r.controller.move(55, 50); // harmonic 6
    expect(r.pending).toHaveLength(1);
    r.pending.splice(0).forEach((run) => run());
    expect(r.updates()).toBe(2);
    r.controller.release();
    for (const frame of r.table.frames) {
      const m = frameMagnitudes(frame);
      for (let k = 2; k <= 6; k++) expect(m[k], `harmonic ${k}`).toBeCloseTo(0.25 * 0.5, 3);
    }
    expect(frameMean(r.table.frames[0])).toBeCloseTo(-0.25, 5);
    expect(undoSteps(r.table)).toBe(1);
  });

  it('does nothing without a focused frame', () => {
    const r = bars();
    r.table.frames = [];
    expect(r.controller.press(15, 50)).toBe(false);
  });
});
