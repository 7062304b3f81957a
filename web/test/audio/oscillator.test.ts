// The oscillator class on its own: messages, voices, reports and failures.

import { describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, tableMessage } from '$lib/audio/mipChains';
import type { OscReport } from '../../src/worklet/messages';
import { STAGE_OFF } from '../../src/worklet/modulation';
import { WavetableOsc } from '../../src/worklet/wavetableOsc';
import { defaultSettings, richTable, settingsWith } from './fixtures';

const RATE = 48000;
const cache = new MipCache();
const table = (count = 4, size = 256, seed = 1, rows = 1, layers = 1) =>
  tableMessage(richTable(count, size, seed), rows, layers, (f) => cache.chain(f));

function harness(rate = RATE) {
  const reports: OscReport[] = [];
  const osc = new WavetableOsc(rate, (r) => reports.push(structuredClone(r)));
  const params: Record<string, Float32Array> = {
    position: new Float32Array(1),
    positionY: new Float32Array(1),
    positionZ: new Float32Array(1),
    scanRate: new Float32Array(1),
    scanRateY: new Float32Array(1),
    scanRateZ: new Float32Array(1),
  };
  /** Renders `quanta` quanta and answers channel 0 of all of them. */
  const run = (quanta: number): Float32Array => {
    const out = new Float32Array(quanta * 128);
    for (let q = 0; q < quanta; q++) {
      const left = out.subarray(q * 128, (q + 1) * 128);
      const right = new Float32Array(128);
      osc.process([left, right], params);
      expect(right).toEqual(left);
    }
    return out;
  };
  const of = <T extends OscReport['type']>(type: T) => reports.filter((r): r is Extract<OscReport, { type: T }> => r.type === type);
  return { osc, params, reports, run, of };
}

const peak = (x: Float32Array) => x.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

await init();

describe('notes and voices', () => {
  it('runs the envelope of a note played before any table, silently, and reports it', () => {
    const h = harness();
    h.osc.onMessage({ type: 'noteOn', note: 60 });
    // Reports go out on the first quantum and the 14th.
    expect(peak(h.run(14))).toBe(0);
    const mod = h.of('mod').at(-1)!;
    expect(mod.env).toBeGreaterThan(0.5);
    expect(mod.vel).toBeCloseTo(0.8, 6);
    expect(h.osc.voices[0].env.level).toBe(mod.env);
  });

  it('steals the oldest voice for a ninth note and retriggers a repeated key on its own voice', () => {
    const h = harness();
    h.osc.onMessage(table());
    for (let k = 0; k < 8; k++) {
      h.osc.onMessage({ type: 'noteOn', note: 60 + k });
      h.run(1);
    }
    const before = h.osc.voices.map((v) => v.note);
    h.osc.onMessage({ type: 'noteOn', note: 80 });
    expect(h.osc.voices.map((v) => v.note)).toEqual([80, ...before.slice(1)]);
    const stolen = h.osc.voices[0];
    const { phase, env } = { phase: stolen.phase, env: stolen.env.level };
    expect(env).toBeGreaterThan(0);
    expect(stolen.phase).toBe(phase);
    h.osc.onMessage({ type: 'noteOn', note: 63 });
    expect(h.osc.voices.filter((v) => v.note === 63)).toHaveLength(1);
    expect(h.osc.voices[3].env.level).toBeGreaterThan(0);
  });

  it('releases every voice of a key, and all held keys with allOff', () => {
    const h = harness();
    h.osc.onMessage(table());
    for (const note of [60, 64, 67]) h.osc.onMessage({ type: 'noteOn', note });
    h.run(4);
    h.osc.onMessage({ type: 'noteOff', note: 64 });
    expect(h.osc.voices.map((v) => v.gate).slice(0, 3)).toEqual([true, false, true]);
    h.osc.onMessage({ type: 'allOff' });
    h.run(Math.ceil((0.25 * RATE) / 128) + 2);
    expect(h.osc.voices.every((v) => v.env.stage === STAGE_OFF)).toBe(true);
    expect(peak(h.run(2))).toBe(0);
  });

  it('plays full level while held when the amplitude envelope weight is 0', () => {
    const h = harness();
    h.osc.onMessage(table(1));
    h.osc.onMessage({ type: 'synth', synth: settingsWith((s) => (s.mod.env.amp = 0)) });
    h.osc.onMessage({ type: 'noteOn', note: 60, velocity: 1 });
    h.run(1);
    expect(h.osc.voices[0].g).toBeCloseTo(0.25, 6);
    h.osc.onMessage({ type: 'noteOff', note: 60 });
    h.run(1);
    expect(h.osc.voices[0].g).toBeLessThan(0.25);
  });

  it('keeps the phase within a cycle however far the pitch goes past the sample rate', () => {
    const h = harness(8000);
    h.osc.onMessage(table(1));
    h.osc.onMessage({ type: 'synth', synth: settingsWith((s) => (s.mod.wheel.pitch = 1)) });
    h.osc.onMessage({ type: 'control', wheel: 1, bend: 1 });
    h.osc.onMessage({ type: 'noteOn', note: 127 });
    for (let q = 0; q < 40; q++) {
      h.run(1);
      expect(h.osc.voices[0].phase).toBeGreaterThanOrEqual(0);
      expect(h.osc.voices[0].phase).toBeLessThan(1);
    }
    expect(h.osc.voices[0].inc).toBeGreaterThan(2);
  });
});

describe('tables', () => {
  it('switches at once while silent and crossfades over 10 ms while a voice sounds', () => {
    const h = harness();
    const first = table(4, 256, 1);
    h.osc.onMessage(first);
    h.osc.onMessage(table(2, 512, 2));
    expect(h.osc.fadeFrom).toBeNull();
    h.osc.onMessage({ type: 'noteOn', note: 60 });
    h.run(1);
    const playing = h.osc.table;
    h.osc.onMessage(first);
    expect(h.osc.fadeFrom).toBe(playing);
    h.run(3);
    expect(h.osc.fadeFrom).toBe(playing);
    h.run(1);
    expect(h.osc.fadeFrom).toBeNull();
  });

  it('replaces one frame and keeps the other chains', () => {
    const h = harness();
    h.osc.onMessage(table(4));
    const before = h.osc.table!;
    const mips = new Float32Array(before.chainLength).fill(0.5);
    mips[3] = NaN;
    h.osc.onMessage({ type: 'frame', index: 2, mips });
    const after = h.osc.table!;
    expect(after).not.toBe(before);
    expect(after.frames[2][3]).toBe(0);
    expect(after.frames[2][4]).toBe(0.5);
    expect([0, 1, 3].every((i) => after.frames[i] === before.frames[i])).toBe(true);
  });

  it('zeroes non-finite samples of a table on arrival', () => {
    const h = harness();
    const message = table(2);
    message.frames[1][10] = Infinity;
    message.frames[0][0] = NaN;
    h.osc.onMessage(message);
    expect(h.osc.table!.frames[1][10]).toBe(0);
    expect(h.osc.table!.frames[0][0]).toBe(0);
  });

  it('zeroes denormal samples of a table and of a frame on arrival, and keeps the smallest normal ones', () => {
    const h = harness();
    const message = table(2);
    const tiny = Math.fround(1e-42);
    const smallestNormal = Math.fround(1.1754943508222875e-38);
    message.frames[0][5] = tiny;
    message.frames[0][6] = -tiny;
    message.frames[1][7] = smallestNormal;
    h.osc.onMessage(message);
    expect([h.osc.table!.frames[0][5], h.osc.table!.frames[0][6]]).toEqual([0, 0]);
    expect(h.osc.table!.frames[1][7]).toBe(smallestNormal);
    const mips = new Float32Array(h.osc.table!.chainLength).fill(tiny);
    h.osc.onMessage({ type: 'frame', index: 1, mips });
    expect(h.osc.table!.frames[1].every((x) => x === 0)).toBe(true);
  });
});

describe('malformed messages change nothing', () => {
  const good = table(4);
  const chain = good.frames[0].length;
  const cases: Array<[string, unknown]> = [
    ['a table without frames', { ...good, frames: [] }],
    ['a table whose chains are too short', { ...good, frames: good.frames.map((f) => f.subarray(1)) }],
    ['a table whose frames do not fill its rows', { ...good, rows: 3 }],
    ['a table with a level count that is no whole number', { ...good, levels: 7.5 }],
    ['a table with lengths of the wrong count', { ...good, lengths: good.lengths.slice(1) }],
    ['a table with a chain that is no list of numbers', { ...good, frames: [{}, ...good.frames.slice(1)] }],
    ['a frame past the end', { type: 'frame', index: 4, mips: new Float32Array(chain) }],
    ['a frame with a negative index', { type: 'frame', index: -1, mips: new Float32Array(chain) }],
    ['a frame of another length', { type: 'frame', index: 0, mips: new Float32Array(chain + 1) }],
    ['a frame without samples', { type: 'frame', index: 0 }],
    ['settings that are no record', { type: 'synth', synth: 'loud' }],
    ['settings without envelopes', { type: 'synth', synth: { ...defaultSettings(), adsr: undefined } }],
    ['settings with a text for a time', { type: 'synth', synth: settingsWith((s) => ((s.adsr as { a: unknown }).a = '1')) }],
    ['settings with a NaN amount', { type: 'synth', synth: settingsWith((s) => (s.mod.lfo[0].x = NaN)) }],
    ['settings with two LFOs', { type: 'synth', synth: { ...defaultSettings(), lfos: defaultSettings().lfos.slice(0, 2) } }],
    ['settings with a fractional CC number', { type: 'synth', synth: { ...defaultSettings(), cc: [16, 17.5, 18] } }],
    ['settings with a cutoff beyond single precision', { type: 'synth', synth: settingsWith((s) => (s.filter.cutoff = 1e39)) }],
    ['no record at all', null],
  ];

  it.each(cases)('%s', (_name, message) => {
    const settings = settingsWith((s) => {
      s.mod.lfo[0].x = 0.5;
      s.filter = { type: 'lowpass', cutoff: 800, resonance: 0.6 };
    });
    const play = (extra: unknown[]) => {
      const h = harness();
      h.osc.onMessage(good);
      h.osc.onMessage({ type: 'synth', synth: settings });
      h.osc.onMessage({ type: 'noteOn', note: 60 });
      const start = h.run(2);
      for (const m of extra) h.osc.onMessage(m);
      return [start, h.run(20)];
    };
    expect(play([message])).toEqual(play([]));
  });
});

describe('controls, scanning and reports', () => {
  it('sets the CC source with that number, the wheel, the pressure and the bend', () => {
    const h = harness();
    h.osc.onMessage({ type: 'synth', synth: settingsWith((s) => (s.cc = [16, 17, 17])) });
    h.osc.onMessage({ type: 'control', cc: 17, value: 0.5, wheel: 2, pressure: -1, bend: -1 });
    expect(Array.from(h.osc.controls)).toEqual([1, 0, 0, 0.5, 0.5]);
    expect(h.osc.bend).toBe(-2);
    h.osc.onMessage({ type: 'control', cc: 17 });
    h.osc.onMessage({ type: 'control', bend: 'x' });
    expect(h.osc.controls[3]).toBe(0.5);
    expect(h.osc.bend).toBe(-2);
  });

  it('reports the modulation values on the first quantum and then every 13 quanta at 48 kHz', () => {
    const h = harness();
    h.run(1);
    expect(h.of('mod')).toHaveLength(1);
    h.run(12);
    expect(h.of('mod')).toHaveLength(1);
    h.run(1);
    expect(h.of('mod')).toHaveLength(2);
    expect(h.of('mod')[0]).toMatchObject({ env: 0, vel: 0, key: 0, wheel: 0 });
  });

  it('sweeps X there and back every 2 s at a scan rate of 0.5, reporting every 1024 samples', () => {
    const h = harness();
    h.params.scanRate[0] = 0.5;
    const quanta = Math.round((2 * RATE) / 128);
    h.run(quanta);
    const xs = h.of('position').map((p) => p.x);
    expect(xs).toHaveLength(Math.ceil((quanta * 128) / 1024));
    const top = xs.indexOf(Math.max(...xs));
    expect(xs[top]).toBeGreaterThan(0.99);
    expect(top / xs.length).toBeCloseTo(0.5, 1);
    expect(xs.at(-1)).toBeLessThan(0.02);
  });

  it('posts no position while nothing scans and no route moves X, Y or Z', () => {
    const h = harness();
    h.osc.onMessage(table());
    h.osc.onMessage({ type: 'noteOn', note: 60 });
    h.run(40);
    expect(h.of('position')).toHaveLength(0);
    h.osc.onMessage({ type: 'synth', synth: settingsWith((s) => (s.mod.env2.z = 0.1)) });
    h.run(1);
    expect(h.of('position')).toHaveLength(1);
  });

  it('continues a scan upward from the position it starts from', () => {
    const h = harness();
    h.osc.onMessage({ type: 'scanFrom', x: 0.4, y: 7 });
    expect(h.osc.scanPhase[0]).toBeCloseTo(0.2, 7);
    expect(h.osc.scanPhase[1]).toBe(0.5);
    h.params.scanRate[0] = 0.1;
    h.run(1);
    const x = h.of('position')[0].x;
    expect(x).toBeGreaterThan(0.4);
    expect(x).toBeLessThan(0.41);
  });

  it('limits a modulated cutoff to 0.45 of the sample rate', () => {
    const h = harness();
    h.osc.onMessage(table(1));
    const synth = settingsWith((s) => {
      s.filter = { type: 'lowpass', cutoff: 2000, resonance: 0 };
      s.lfos[0] = { rate: 0, shape: 'square' };
      s.mod.lfo[0].cutoff = 1;
    });
    const limited = settingsWith((s) => (s.filter = { type: 'lowpass', cutoff: 0.45 * RATE, resonance: 0 }));
    const play = (settings: typeof synth) => {
      const p = harness();
      p.osc.onMessage(table(1));
      p.osc.onMessage({ type: 'synth', synth: settings });
      p.osc.onMessage({ type: 'noteOn', note: 60 });
      return p.run(10);
    };
    expect(play(synth)).toEqual(play(limited));
  });
});

describe('failures', () => {
  it('silences a failing quantum, reports the first failure once and keeps running', () => {
    const h = harness();
    h.osc.onMessage(table());
    h.osc.onMessage({ type: 'noteOn', note: 60 });
    expect(peak(h.run(2))).toBeGreaterThan(0);
    const good = h.osc.table;
    h.osc.table = { ...good!, frames: [] };
    const out = new Float32Array(128).fill(1);
    expect(h.osc.process([out], h.params)).toBe(true);
    expect(peak(out)).toBe(0);
    h.run(3);
    const errors = h.of('error');
    expect(errors).toHaveLength(1);
    expect(errors[0].message).toMatch(/TypeError/);
    h.osc.table = good;
    expect(peak(h.run(2))).toBeGreaterThan(0);
  });

  it('renders nothing without an output channel', () => {
    const h = harness();
    expect(h.osc.process([], h.params)).toBe(true);
    expect(h.osc.process(undefined, h.params)).toBe(true);
    expect(h.reports).toEqual([]);
  });
});
