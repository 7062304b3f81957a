// The page's oscillator against the native engine: the same tables, settings
// and events on 128-sample boundaries rendered by both. Note starts and ends
// must agree to the sample, every 32-sample block's RMS within 0.1 %, and every
// sample within 1e-3 over the first 0.2 s of each note.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { ROUTE_MEMBERS } from '../../src/worklet/synthPatch';
import type { SynthSettings } from '$lib/synth/types';
import { random, richFrame, richTable, settingsWith } from './fixtures';
import { requireRenderer, runParity, type Parity, type Scenario, type ScenarioEvent } from './parityHarness';

const RATE = 48000;
/** Seconds to a sample time on a 128-sample boundary. */
const at = (seconds: number, rate = RATE): number => Math.round((seconds * rate) / 128) * 128;

const on = (time: number, key: number, velocity = 0.8): ScenarioEvent => ({ at: at(time), type: 'noteOn', key, velocity });
const off = (time: number, key: number): ScenarioEvent => ({ at: at(time), type: 'noteOff', key });
const midi = (time: number, ...bytes: [number, number, number]): ScenarioEvent => ({ at: at(time), type: 'midi', bytes });
const synth = (time: number, settings: SynthSettings): ScenarioEvent => ({ at: at(time), type: 'settings', settings });
const move = (time: number, x: number, y = 0, z = 0): ScenarioEvent => ({ at: at(time), type: 'position', position: [x, y, z] });

/** Every route amount set, so that every source reaches every destination. */
function everyRoute(seed: number): SynthSettings {
  const next = random(seed);
  return settingsWith((s) => {
    const routes = [...s.mod.lfo, s.mod.env, s.mod.env2, s.mod.vel, s.mod.wheel, s.mod.pressure, s.mod.key, ...s.mod.cc];
    for (const route of routes) for (const member of ROUTE_MEMBERS) route[member] = Math.round((next() - 0.5) * 60) / 100;
    s.mod.env.amp = 0.7;
    s.lfos = [
      { rate: 1.3, shape: 'triangle' },
      { rate: 4.1, shape: 'square', unipolar: true },
      { rate: 0.7, shape: 'random', sync: 0.5 },
    ];
    s.filter = { type: 'bandpass', cutoff: 1200, resonance: 0.4 };
    s.cc = [16, 74, 2];
  });
}

const scenarios: Scenario[] = [
  {
    name: 'notes and envelope 1',
    frames: richTable(4, 256, 1),
    settings: settingsWith((s) => (s.adsr = { a: 0.05, d: 0.1, s: 0.5, r: 0.3 })),
    position: [0.3, 0, 0],
    events: [on(0, 60, 1), on(0.1, 64, 0.5), off(0.3, 60), off(0.5, 64), on(1.1, 67, 0.25), off(1.2, 67)],
    length: at(1.6),
  },
  {
    name: 'envelope 2 as a source, partial amp envelope',
    frames: richTable(5, 256, 2),
    settings: settingsWith((s) => {
      s.adsr2 = { a: 0.1, d: 0.2, s: 0.4, r: 0.2 };
      s.mod.env2 = { x: 0.6, y: 0, z: 0, cutoff: 0.3, res: 0, pitch: 0.2, amp: -0.3 };
      s.mod.env = { x: 0, y: 0, z: 0, cutoff: 0, res: 0.3, pitch: 0, amp: 0.5 };
      s.filter = { type: 'lowpass', cutoff: 1500, resonance: 0.5 };
    }),
    position: [0.1, 0, 0],
    events: [on(0, 57), off(0.4, 57)],
    length: at(1.2),
  },
  {
    name: 'free LFOs of every shape, unipolar',
    frames: richTable(6, 256, 3),
    settings: settingsWith((s) => {
      s.lfos = [
        { rate: 3, shape: 'sine' },
        { rate: 5, shape: 'triangle', unipolar: true },
        { rate: 1.5, shape: 'saw' },
      ];
      s.mod.lfo[0].x = 0.4;
      s.mod.lfo[1].pitch = 0.1;
      s.mod.lfo[2].amp = -0.5;
    }),
    position: [0.5, 0, 0],
    events: [
      on(0, 62),
      synth(
        0.4,
        settingsWith((s) => {
          s.lfos = [
            { rate: 3, shape: 'square' },
            { rate: 5, shape: 'random' },
            { rate: 2.5, shape: 'saw', unipolar: true },
          ];
          s.mod.lfo[0].pitch = 0.05;
          s.mod.lfo[1].x = 0.3;
          s.mod.lfo[2].x = 0.5;
        }),
      ),
      off(0.8, 62),
    ],
    length: at(1.2),
  },
  {
    name: 'tempo-synced and random LFOs on a 2-D table',
    frames: richTable(8, 256, 4),
    rows: 2,
    settings: settingsWith((s) => {
      s.tempo = 150;
      s.lfos = [
        { rate: 0.5, shape: 'random', sync: 0.25 },
        { rate: 2, shape: 'square', sync: 1 / 3 },
        { rate: 7, shape: 'random' },
      ];
      s.mod.lfo[0].y = 0.5;
      s.mod.lfo[1].cutoff = 0.4;
      s.mod.lfo[2].pitch = 0.05;
      s.mod.lfo[2].x = 0.3;
      s.filter = { type: 'lowpass', cutoff: 900, resonance: 0.3 };
    }),
    position: [0.3, 0.4, 0],
    events: [on(0, 52), on(0.25, 59, 0.6), off(1.0, 52), off(1.1, 59)],
    length: at(1.6),
  },
  {
    name: 'every modulation route with MIDI controllers',
    frames: richTable(8, 256, 5),
    rows: 2,
    layers: 2,
    settings: everyRoute(11),
    position: [0.4, 0.6, 0.3],
    events: [
      on(0, 40, 0.3),
      midi(0.05, 0xb0, 1, 100),
      midi(0.1, 0xd0, 90, 0),
      midi(0.15, 0xb0, 16, 64),
      on(0.2, 90, 0.9),
      midi(0.25, 0xb0, 74, 127),
      midi(0.3, 0xb0, 2, 30),
      midi(0.35, 0xe0, 0, 96),
      midi(0.45, 0xe0, 0, 20),
      synth(0.5, everyRoute(12)),
      off(0.6, 40),
      midi(0.65, 0xb0, 1, 0),
      off(0.7, 90),
    ],
    length: at(1.3),
  },
  {
    name: 'filter types, resonance and cutoff limits',
    frames: richTable(3, 256, 6),
    settings: settingsWith((s) => {
      s.filter = { type: 'lowpass', cutoff: 400, resonance: 0.9 };
      s.mod.key.cutoff = 1;
      s.mod.lfo[0].cutoff = 0.5;
      s.lfos[0] = { rate: 4, shape: 'sine' };
    }),
    position: [0.2, 0, 0],
    events: [
      on(0, 48),
      on(0.05, 84, 0.5),
      synth(
        0.25,
        settingsWith((s) => (s.filter = { type: 'highpass', cutoff: 3000, resonance: 0.7 })),
      ),
      synth(
        0.45,
        settingsWith((s) => (s.filter = { type: 'bandpass', cutoff: 20000, resonance: 1 })),
      ),
      synth(
        0.65,
        settingsWith((s) => (s.filter = { type: 'lowpass', cutoff: 5, resonance: 0 })),
      ),
      synth(
        0.75,
        settingsWith((s) => (s.filter = { type: 'off', cutoff: 2000, resonance: 0.2 })),
      ),
      off(0.9, 48),
      off(0.9, 84),
    ],
    length: at(1.4),
  },
  {
    name: '3-D positions',
    frames: richTable(12, 256, 7),
    rows: 2,
    layers: 2,
    settings: settingsWith((s) => {
      s.mod.lfo[2].z = 0.4;
      s.lfos[2] = { rate: 3, shape: 'triangle' };
    }),
    position: [0, 0, 0],
    events: [
      on(0, 55),
      move(0.1, 0.7, 0.4, 0.6),
      move(0.3, 1, 1, 1),
      move(0.5, 0.5, 0.5, 0.25),
      on(0.55, 67, 0.5),
      off(0.8, 55),
      off(0.85, 67),
    ],
    length: at(1.3),
  },
  {
    name: 'table swaps with their crossfade and one-frame edits',
    frames: richTable(4, 256, 8),
    settings: settingsWith((s) => (s.mod.lfo[0] = { ...s.mod.lfo[0], x: 0.3 })),
    position: [0.4, 0, 0],
    events: [
      on(0, 60),
      { at: at(0.1), type: 'table', frameSize: 512, rows: 2, frames: richTable(6, 512, 9) },
      { at: at(0.1) + 256, type: 'table', frameSize: 2048, frames: richTable(3, 2048, 10) },
      { at: at(0.2), type: 'frame', index: 1, samples: richFrame(2048, 11) },
      move(0.25, 0.9),
      { at: at(0.26), type: 'frame', index: 2, samples: richFrame(2048, 12) },
      off(0.4, 60),
      { at: at(0.9), type: 'table', frameSize: 256, frames: richTable(2, 256, 13) },
      on(1.0, 64),
      { at: at(1.05), type: 'frame', index: 0, samples: richFrame(256, 14) },
      off(1.2, 64),
    ],
    length: at(1.6),
  },
  {
    name: 'voice stealing and retriggering',
    frames: richTable(4, 256, 15),
    settings: settingsWith((s) => (s.adsr = { a: 0.02, d: 0.3, s: 0.6, r: 0.15 })),
    position: [0.6, 0, 0],
    events: [
      ...Array.from({ length: 10 }, (_, i) => ({ at: i * 384, type: 'noteOn' as const, key: 48 + i * 2, velocity: 0.5 + i / 20 })),
      on(0.15, 52, 1),
      off(0.2, 52),
      on(0.22, 52, 0.4),
      { at: at(0.3), type: 'allNotesOff' },
      on(0.33, 50),
      off(0.4, 50),
      on(0.9, 72),
      off(1.0, 72),
    ],
    length: at(1.4),
  },
  {
    name: 'scanning from a position on three axes',
    frames: richTable(8, 256, 16),
    rows: 2,
    layers: 2,
    position: [0.2, 0.3, 0.4],
    events: [
      on(0, 58),
      { at: at(0.05), type: 'scan', rates: [0.7, 0.3, 0.2] },
      { at: at(0.05), type: 'scanFrom', x: 0.4, z: 0.9 },
      { at: at(0.4), type: 'scan', rates: [2.5, 0, 0] },
      { at: at(0.6), type: 'scan', rates: [0, 0, 0] },
      off(0.8, 58),
    ],
    length: at(1.2),
  },
  {
    name: 'pitches past the sample rate and the lowest key',
    frames: richTable(2, 256, 17),
    settings: settingsWith((s) => (s.mod.wheel.pitch = 1)),
    position: [0.5, 0, 0],
    events: [on(0, 127), midi(0.05, 0xb0, 1, 127), midi(0.1, 0xe0, 127, 127), on(0.15, 0, 1), off(0.3, 127), off(0.3, 0)],
    length: at(0.8),
  },
  {
    name: 'large frames at 44.1 kHz',
    sampleRate: 44100,
    frames: richTable(6, 2048, 18),
    settings: settingsWith((s) => {
      s.lfos[0] = { rate: 0.8, shape: 'sine', unipolar: true };
      s.mod.lfo[0].x = 1;
    }),
    position: [0, 0, 0],
    events: [
      { at: at(0, 44100), type: 'noteOn', key: 33, velocity: 0.9 },
      { at: at(0.2, 44100), type: 'noteOn', key: 69, velocity: 0.7 },
      { at: at(0.4, 44100), type: 'noteOn', key: 105, velocity: 0.5 },
      { at: at(0.8, 44100), type: 'allNotesOff' },
    ],
    length: at(1.3, 44100),
  },
];

const results: Parity[] = [];

beforeAll(async () => {
  requireRenderer();
  await init();
});

afterAll(() => {
  const rows = results.map(
    (r) =>
      `| ${r.name} | ${r.spansNative.length} | ${r.rmsError.toExponential(1)} | ${r.onsetError.toExponential(1)} | ${r.maxError.toExponential(1)} | ${r.peak.toFixed(3)} |`,
  );
  console.log(
    [
      '| scenario | sounding spans (equal) | max RMS error | max error, first 0.2 s | max error | peak |',
      '|---|---|---|---|---|---|',
      ...rows,
    ].join('\n'),
  );
});

describe('the page oscillator sounds like the native engine', () => {
  it.each(scenarios.map((s) => [s.name, s] as const))('%s', (_name, scenario) => {
    const r = runParity(scenario);
    results.push(r);
    expect(r.peak, 'the scenario makes sound').toBeGreaterThan(0.01);
    expect(r.spansWorklet, 'note starts and ends').toEqual(r.spansNative);
    expect(r.rmsError, 'per-32-sample RMS').toBeLessThanOrEqual(0.001);
    expect(r.onsetError, 'samples in the first 0.2 s of each note').toBeLessThanOrEqual(1e-3);
  });
});
