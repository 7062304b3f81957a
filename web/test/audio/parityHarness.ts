// Renders one scenario (table, settings, timed events) through the page's
// oscillator in Node and through the native engine's renderer tool, and
// measures how far the two outputs are apart.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { MipCache, tableMessage } from '$lib/audio/mipChains';
import type { SynthSettings } from '$lib/synth/types';
import { PARAM_NAMES } from '../../src/worklet/messages';
import { WavetableOsc } from '../../src/worklet/wavetableOsc';

export const QUANTUM = 128;

/** The native renderer, built by the release preset before the page's tests run. */
export const rendererPath = fileURLToPath(new URL('../../../build/release/tools/render/lumentide-render', import.meta.url));

export function requireRenderer(): void {
  if (!existsSync(rendererPath)) {
    throw new Error(
      `The native renderer is missing at ${rendererPath}: build it first with ` +
        '`cmake --preset release && cmake --build --preset release -j4` in the repository root.',
    );
  }
}

type Vec3 = [number, number, number];

export type ScenarioEvent = { at: number } & (
  | { type: 'noteOn'; key: number; velocity?: number }
  | { type: 'noteOff'; key: number }
  | { type: 'allNotesOff' }
  | { type: 'midi'; bytes: [number, number, number] }
  | { type: 'settings'; settings: SynthSettings }
  | { type: 'position'; position: Vec3 }
  | { type: 'table'; frameSize: number; rows?: number; layers?: number; frames: Float32Array[] }
  | { type: 'frame'; index: number; samples: Float32Array }
  | { type: 'scan'; rates: Vec3 }
  | { type: 'scanFrom'; x?: number; y?: number; z?: number }
);

export interface Scenario {
  name: string;
  sampleRate?: number;
  rows?: number;
  layers?: number;
  frames: Float32Array[];
  settings?: SynthSettings;
  position?: Vec3;
  events: ScenarioEvent[];
  /** Samples to render: a whole number of quanta. */
  length: number;
}

const rateOf = (s: Scenario): number => s.sampleRate ?? 48000;

// ---- native -------------------------------------------------------------------------

function nativeEvent(e: ScenarioEvent): unknown {
  switch (e.type) {
    case 'table':
      return { ...e, frames: e.frames.map((frame) => Array.from(frame)) };
    case 'frame':
      return { ...e, samples: Array.from(e.samples) };
    default:
      return e;
  }
}

export function renderNative(s: Scenario): Float32Array {
  requireRenderer();
  const dir = mkdtempSync(join(tmpdir(), 'lumentide-parity-'));
  try {
    const scenario = {
      sampleRate: rateOf(s),
      frameSize: s.frames[0].length,
      rows: s.rows ?? 1,
      layers: s.layers ?? 1,
      frames: s.frames.map((frame) => Array.from(frame)),
      ...(s.settings === undefined ? {} : { settings: s.settings }),
      position: s.position ?? [0, 0, 0],
      events: s.events.map(nativeEvent),
      length: s.length,
    };
    const input = join(dir, 'scenario.json');
    const output = join(dir, 'out.raw');
    writeFileSync(input, JSON.stringify(scenario));
    execFileSync(rendererPath, [input, output], { stdio: 'pipe' });
    const bytes = readFileSync(output);
    return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// ---- page oscillator ------------------------------------------------------------------

/** The oscillator messages and parameter moves that stand for one native event. */
function workletInput(e: ScenarioEvent, cache: MipCache, params: Record<string, Float32Array>): unknown[] {
  const chain = (frame: Float32Array) => cache.chain(frame);
  switch (e.type) {
    case 'noteOn':
      return [{ type: 'noteOn', note: e.key, velocity: e.velocity ?? 0.8 }];
    case 'noteOff':
      return [{ type: 'noteOff', note: e.key }];
    case 'allNotesOff':
      return [{ type: 'allOff' }];
    case 'settings':
      return [{ type: 'synth', synth: structuredClone(e.settings) }];
    case 'position':
      e.position.forEach((v, i) => (params[PARAM_NAMES[i]][0] = v));
      return [];
    case 'scan':
      e.rates.forEach((v, i) => (params[PARAM_NAMES[i + 3]][0] = v));
      return [];
    case 'scanFrom': {
      const { at: _at, ...message } = e;
      return [message];
    }
    case 'table':
      return [tableMessage(e.frames, e.rows ?? 1, e.layers ?? 1, chain)];
    case 'frame':
      return [{ type: 'frame', index: e.index, mips: chain(e.samples) }];
    case 'midi':
      return [midiAsControl(e.bytes)];
  }
}

/** A MIDI message as the page's controller message carrying the value the native handler derives. */
function midiAsControl([status, d1, d2]: [number, number, number]): unknown {
  const f = Math.fround;
  switch (status >> 4) {
    case 0xb:
      return d1 === 1 ? { type: 'control', wheel: f(d2 / 127) } : { type: 'control', cc: d1, value: f(d2 / 127) };
    case 0xd:
      return { type: 'control', pressure: f(d1 / 127) };
    case 0xe:
      return { type: 'control', bend: f(f((d2 * 128 + d1) / 8192) - 1) };
    default:
      throw new Error(`no page message stands for MIDI status ${status}`);
  }
}

export interface WorkletRun {
  output: Float32Array;
  reports: unknown[];
}

/** What a worklet run takes besides its scenario. */
export interface WorkletExtras {
  cache?: MipCache;
  /** Messages of the oscillator's own, by the sample time before whose quantum they go (after the scenario's events there). */
  messages?: ReadonlyMap<number, readonly unknown[]>;
  /** Called before each quantum is rendered, once its messages are in. */
  beforeQuantum?: (osc: WavetableOsc, at: number) => void;
}

export function renderWorklet(s: Scenario, { cache = new MipCache(), messages, beforeQuantum }: WorkletExtras = {}): WorkletRun {
  const reports: unknown[] = [];
  const osc = new WavetableOsc(rateOf(s), (report) => reports.push(structuredClone(report)));
  const params: Record<string, Float32Array> = Object.fromEntries(PARAM_NAMES.map((name) => [name, new Float32Array(1)]));
  (s.position ?? [0, 0, 0]).forEach((v, i) => (params[PARAM_NAMES[i]][0] = v));
  osc.onMessage(tableMessage(s.frames, s.rows ?? 1, s.layers ?? 1, (frame) => cache.chain(frame)));
  if (s.settings !== undefined) osc.onMessage({ type: 'synth', synth: structuredClone(s.settings) });
  const output = new Float32Array(s.length);
  const events = [...s.events].sort((a, b) => a.at - b.at);
  let next = 0;
  for (let at = 0; at < s.length; at += QUANTUM) {
    while (next < events.length && events[next].at <= at) {
      const e = events[next++];
      if (e.at % QUANTUM !== 0) throw new Error(`event at ${e.at} is not on a ${QUANTUM}-sample boundary`);
      for (const message of workletInput(e, cache, params)) osc.onMessage(message);
    }
    for (const message of messages?.get(at) ?? []) osc.onMessage(message);
    beforeQuantum?.(osc, at);
    const quantum = output.subarray(at, at + QUANTUM);
    osc.process([quantum], params);
  }
  return { output, reports };
}

// ---- comparison ----------------------------------------------------------------------------

/** Stretches of sound between silences (at least 64 samples within 1e-7 of 0): [start, end). */
export function soundingSpans(x: Float32Array): Array<[number, number]> {
  const spans: Array<[number, number]> = [];
  const quiet = (i: number) => Math.abs(x[i]) <= 1e-7;
  let i = 0;
  while (i < x.length) {
    while (i < x.length && quiet(i)) i++;
    if (i >= x.length) break;
    const start = i;
    let end = i + 1;
    let run = 0;
    for (let k = start + 1; k < x.length; k++) {
      if (quiet(k)) {
        run++;
        if (run >= 64) break;
      } else {
        run = 0;
        end = k + 1;
      }
    }
    spans.push([start, end]);
    i = end;
  }
  return spans;
}

export interface Parity {
  name: string;
  spansNative: Array<[number, number]>;
  spansWorklet: Array<[number, number]>;
  /** Largest relative difference of the per-32-sample RMS (blocks above -80 dB). */
  rmsError: number;
  /** Largest sample difference within 0.2 s after each note start. */
  onsetError: number;
  /** Largest sample difference over the whole render. */
  maxError: number;
  peak: number;
}

const RMS_BLOCK = 32;
const RMS_FLOOR = 1e-4;

export function compare(name: string, native: Float32Array, worklet: Float32Array, s: Scenario): Parity {
  if (native.length !== worklet.length) throw new Error(`${name}: lengths differ (${native.length}, ${worklet.length})`);
  let rmsError = 0;
  for (let b = 0; b + RMS_BLOCK <= native.length; b += RMS_BLOCK) {
    let sn = 0;
    let sw = 0;
    for (let i = b; i < b + RMS_BLOCK; i++) {
      sn += native[i] * native[i];
      sw += worklet[i] * worklet[i];
    }
    const rn = Math.sqrt(sn / RMS_BLOCK);
    const rw = Math.sqrt(sw / RMS_BLOCK);
    if (rn > RMS_FLOOR || rw > RMS_FLOOR) rmsError = Math.max(rmsError, Math.abs(rw - rn) / Math.max(rn, RMS_FLOOR));
  }
  const window = Math.round(0.2 * rateOf(s));
  let onsetError = 0;
  for (const e of s.events) {
    if (e.type !== 'noteOn') continue;
    for (let i = e.at; i < Math.min(native.length, e.at + window); i++) {
      onsetError = Math.max(onsetError, Math.abs(native[i] - worklet[i]));
    }
  }
  let maxError = 0;
  let peak = 0;
  for (let i = 0; i < native.length; i++) {
    maxError = Math.max(maxError, Math.abs(native[i] - worklet[i]));
    peak = Math.max(peak, Math.abs(native[i]));
  }
  return {
    name,
    spansNative: soundingSpans(native),
    spansWorklet: soundingSpans(worklet),
    rmsError,
    onsetError,
    maxError,
    peak,
  };
}

export function runParity(s: Scenario): Parity {
  return compare(s.name, renderNative(s), renderWorklet(s).output, s);
}
