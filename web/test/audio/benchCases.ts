// Oscillators set up like the native engine's render benchmarks: eight
// sounding voices on a table of 2048-sample frames, still or moving (three
// LFOs on X, Y and Z), with or without the low-pass filter, with or without a
// crossfade restarted every quantum.

import { MipCache, tableMessage } from '$lib/audio/mipChains';
import type { TableMessage } from '../../src/worklet/messages';
import { WavetableOsc, type ParamValues } from '../../src/worklet/wavetableOsc';
import { settingsWith } from './fixtures';

export interface BenchCase {
  name: string;
  cols: number;
  rows: number;
  layers: number;
  moving: boolean;
  filter: boolean;
  crossfade: boolean;
}

export const benchCases: BenchCase[] = [
  { name: 'table1d_still', cols: 5, rows: 1, layers: 1, moving: false, filter: false, crossfade: false },
  { name: 'table3d_still', cols: 4, rows: 4, layers: 4, moving: false, filter: false, crossfade: false },
  { name: 'table1d_moving', cols: 5, rows: 1, layers: 1, moving: true, filter: false, crossfade: false },
  { name: 'table3d_moving_filter', cols: 4, rows: 4, layers: 4, moving: true, filter: true, crossfade: false },
  { name: 'table1d_still_crossfade', cols: 5, rows: 1, layers: 1, moving: false, filter: false, crossfade: true },
  { name: 'table3d_still_crossfade', cols: 4, rows: 4, layers: 4, moving: false, filter: false, crossfade: true },
  { name: 'table1d_moving_crossfade', cols: 5, rows: 1, layers: 1, moving: true, filter: false, crossfade: true },
  { name: 'table3d_moving_filter_crossfade', cols: 4, rows: 4, layers: 4, moving: true, filter: true, crossfade: true },
];

const cache = new MipCache();

function table(c: BenchCase, shift: number): TableMessage {
  const n = 2048;
  const count = c.cols * c.rows * c.layers;
  const frames = Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: n }, (_, i) => {
      const p = (2 * Math.PI * i) / n;
      return Math.sin(p + shift) + 0.3 * Math.sin((f + 2) * p);
    }),
  );
  return tableMessage(frames, c.rows, c.layers, (frame) => cache.chain(frame));
}

export interface BenchRig {
  /** Renders one 128-sample quantum (swapping tables first when crossfading). */
  quantum(): void;
  osc: WavetableOsc;
}

/**
 * An oscillator with 8 voices sounding, past its first chunk. Needs the
 * library loaded. `Osc` is the oscillator class to run (the source's, or the
 * one from the built bundle).
 */
export function benchRig(c: BenchCase, Osc: typeof WavetableOsc = WavetableOsc): BenchRig {
  const a = table(c, 0);
  const b = table(c, 0.5);
  const osc = new Osc(48000, () => {});
  osc.onMessage({
    type: 'synth',
    synth: settingsWith((s) => {
      if (c.moving) {
        s.mod.lfo[0].x = 0.4;
        s.mod.lfo[1].y = 0.4;
        s.mod.lfo[2].z = 0.4;
        s.lfos = [
          { rate: 3, shape: 'sine' },
          { rate: 5, shape: 'triangle' },
          { rate: 7, shape: 'sine' },
        ];
      }
      if (c.filter) s.filter = { type: 'lowpass', cutoff: 1200, resonance: 0.5 };
    }),
  });
  osc.onMessage(a);
  const tables = [osc.table!, null as unknown as typeof osc.table];
  osc.onMessage(b);
  tables[1] = osc.table;
  const params: ParamValues = {
    position: new Float32Array([0.37]),
    positionY: new Float32Array([0.52]),
    positionZ: new Float32Array([0.61]),
    scanRate: new Float32Array(1),
    scanRateY: new Float32Array(1),
    scanRateZ: new Float32Array(1),
  };
  for (let k = 0; k < 8; k++) osc.noteOn(36 + 5 * k, 0.9);
  const left = new Float32Array(128);
  const right = new Float32Array(128);
  const channels = [left, right];
  osc.process(channels, params);
  let flip = 0;
  return {
    osc,
    quantum() {
      if (c.crossfade) {
        flip ^= 1;
        osc.setTable(tables[flip]!);
      }
      osc.process(channels, params);
    },
  };
}
