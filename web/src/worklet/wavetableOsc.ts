// The page's wavetable oscillator: eight voices reading a 3-D wavetable with
// mip levels, two envelopes, three LFOs, the modulation matrix, a table
// crossfade and the voice filter, rendered in chunks of at most 32 samples in
// the native engine's single-precision arithmetic so that it sounds the same.
// A plain class: the audio-worklet processor wraps it, and tests run it as is.
//
// Everything here belongs to the thread that renders (the audio rendering
// thread in the page). Rendering allocates nothing; messages may allocate.

import { PARAM_NAMES, type ModReport, type OscReport, type PositionReport } from './messages';
import { RANDOM_SEED, STAGE_ATTACK, STAGE_RELEASE, TWO_PI, clampLow, stepEnvelope, type ChunkClock } from './modulation';
import type { PlayTable } from './playTable';
import {
  ROUTE_AMP,
  ROUTE_CUTOFF,
  ROUTE_PITCH,
  ROUTE_RES,
  ROUTE_SIZE,
  ROUTE_X,
  ROUTE_Y,
  ROUTE_Z,
  SHAPE_RANDOM,
  SHAPE_SAW,
  SHAPE_SQUARE,
  SHAPE_TRIANGLE,
  SOURCE_COUNT,
  SOURCE_ENV,
  SynthPatch,
  readSynth,
} from './synthPatch';
import { CHUNK, ChunkTargets, Voice, VoiceRenderer, cleanOutput } from './voice';
import { isRecord } from './records';
import type { TableArrival } from './tableArrival';
import { TableInbox } from './tableInbox';
import { TableRelease } from './tableRelease';
import { defaultModValues } from '../lib/audio/modValues';

const f = Math.fround;

export const VOICE_COUNT = 8;
/** Samples between "position" reports while something moves the position. */
const POSITION_REPORT_SAMPLES = 1024;
/** A table swap crossfades over this many seconds. */
const FADE_SECONDS = f(0.01);
/** Glide time constants (seconds, negated, in single precision): positions 5 ms, controllers 8 ms. */
const POSITION_TAU = f(-0.005);
const CONTROL_TAU = f(-0.008);
const CONTROL_SNAP = f(0.000001);
const WHEEL = 0;
const PRESSURE = 1;
const CC_A = 2;

/** Parameter values of one render quantum: the first value of each is used. */
export type ParamValues = Partial<Record<string, ArrayLike<number>>>;

/** Posts a report; `transfer` lists the buffers it hands over. */
export type Post = (report: OscReport, transfer?: ArrayBuffer[]) => void;

function finiteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** Frequency of a key in single precision: 440 × 2^((key - 69) / 12). */
export function keyFrequency(key: number): number {
  return f(440 * f(2 ** f(f(key - 69) / 12)));
}

export class WavetableOsc {
  readonly sampleRate: number;
  /** The table being played, and the one it fades from after a swap. */
  table: PlayTable | null = null;
  fadeFrom: PlayTable | null = null;
  fadePos = 0;
  /** The table that finished fading out; its memory goes back at the next swap. */
  private faded: PlayTable | null = null;
  readonly synth = new SynthPatch();
  readonly voices: readonly Voice[] = Array.from({ length: VOICE_COUNT }, () => new Voice());
  /** Note counter: incremented by every note start. */
  age = 0;
  /** Position targets (the parameters of this quantum) and their smoothed values. */
  readonly target = new Float64Array(3);
  readonly baseSmooth = new Float64Array(3);
  smoothed = false;
  /** Scan speeds (Hz) and phases per axis. */
  readonly scanRates = new Float64Array(3);
  readonly scanPhase = new Float64Array(3);
  /** Wheel, pressure, CC A-C as set, and smoothed. */
  readonly controls = new Float64Array(5);
  readonly heard = new Float64Array(5);
  /** Pitch bend in semitones. */
  bend = 0;
  readonly lfoPhase = new Float64Array([0, f(0.33), f(0.66)]);
  readonly lfoHeld = new Float64Array(3);
  readonly lfoVal = new Float64Array(3);
  readonly rng = new Uint32Array([RANDOM_SEED]);
  /** The position to report: the newest sounding note's, else the base position. */
  readonly reported = new Float64Array(3);
  reportCountdown = 0;
  modReport = 0;
  reportedError = false;
  /** The table messages, taken in the order sent; each table they bring is played and the memory of those let go goes back. */
  private readonly tables = new TableInbox(
    () => this.table,
    (table) => {
      this.setTable(table);
      this.spare.release([this.table, this.fadeFrom]);
    },
  );
  /** Samples between "mod" reports: a thirtieth of a second. */
  private readonly modReportSamples: number;

  private readonly post: Post;
  private readonly spare = new TableRelease((report, transfer) => this.post(report, transfer));
  private readonly renderer: VoiceRenderer;
  private readonly tg = new ChunkTargets();
  private readonly clock: ChunkClock = { dt: 0.5 };
  /** The chunk's base positions, and a voice's twelve source values. */
  private readonly P = new Float64Array(3);
  private readonly sources = new Float64Array(SOURCE_COUNT);
  private readonly fullRamp = new Float32Array(CHUNK);
  private readonly shortRamp = new Float32Array(CHUNK);
  private readonly positionReport: PositionReport = { type: 'position', x: 0, y: 0, z: 0 };
  private readonly modValues: ModReport = { type: 'mod', ...defaultModValues() };

  /**
   * `post` receives the reports. The report objects are reused: a receiver
   * that keeps one must copy it (a message port copies as it posts).
   */
  constructor(sampleRate: number, post: Post) {
    const rate = f(sampleRate);
    this.sampleRate = rate > 1 ? rate : 1;
    this.post = post;
    this.renderer = new VoiceRenderer(this.sampleRate);
    this.modReportSamples = Math.round(this.sampleRate / 30);
    this.renderer.fadeStep = f(1 / f(this.sampleRate * FADE_SECONDS));
    for (let t = 0; t < CHUNK; t++) this.fullRamp[t] = (t + 1) / CHUNK;
  }

  // ---- messages ----------------------------------------------------------------------

  /**
   * Handles one message from the page, between render quanta; malformed ones
   * change nothing. Table messages keep their order among themselves (a table
   * arriving in parts holds back the table messages sent after its start, and
   * switches in as soon as its last part is in); every other message acts at
   * once, on the table that plays.
   */
  onMessage(data: unknown): void {
    if (!isRecord(data)) return;
    if (TableInbox.takes(data.type)) {
      this.tables.take(data);
      return;
    }
    switch (data.type) {
      case 'synth':
        readSynth(data.synth, this.synth);
        break;
      case 'scanFrom':
        this.scanFrom(data);
        break;
      case 'control':
        this.control(data);
        break;
      case 'noteOn':
        if (finiteNumber(data.note)) this.noteOn(data.note, data.velocity);
        break;
      case 'noteOff':
        if (finiteNumber(data.note)) this.noteOff(data.note);
        break;
      case 'allOff':
        this.allOff();
        break;
      default:
        break;
    }
  }

  /** The table arriving in parts, if any. */
  get arrival(): TableArrival | null {
    return this.tables.arrival;
  }

  /**
   * Makes `table` the played table; while a voice sounds, the previous one
   * fades out over 10 ms. The tables no longer played are let go.
   */
  setTable(table: PlayTable): void {
    const previous = this.table;
    this.table = table;
    let sounding = false;
    for (let i = 0; i < VOICE_COUNT; i++) sounding ||= this.voices[i].active;
    this.spare.drop(this.faded);
    this.faded = null;
    if (previous !== null && sounding) {
      this.spare.drop(this.fadeFrom);
      this.fadeFrom = previous;
      this.fadePos = 0;
    } else {
      this.spare.drop(previous);
    }
  }

  private scanFrom(data: Record<string, unknown>): void {
    const axes = ['x', 'y', 'z'] as const;
    for (let axis = 0; axis < 3; axis++) {
      const v = data[axes[axis]];
      if (typeof v === 'number') this.scanPhase[axis] = f(clampLow(f(v), 0, 1) / 2);
    }
  }

  private control(data: Record<string, unknown>): void {
    if (finiteNumber(data.wheel)) this.controls[WHEEL] = clampLow(f(data.wheel), 0, 1);
    if (finiteNumber(data.pressure)) this.controls[PRESSURE] = clampLow(f(data.pressure), 0, 1);
    if (finiteNumber(data.cc) && finiteNumber(data.value)) {
      const value = clampLow(f(data.value), 0, 1);
      for (let i = 0; i < 3; i++) {
        if (this.synth.cc[i] === data.cc) this.controls[CC_A + i] = value;
      }
    }
    if (finiteNumber(data.bend)) this.bend = f(clampLow(f(data.bend), -1, 1) * 2);
  }

  /**
   * Starts a note on the voice already playing this key, else a free voice,
   * else the voice whose note started longest ago. A retriggered or stolen
   * voice keeps its phase, levels and filter, so it goes on without a jump.
   */
  noteOn(note: number, velocity?: unknown): void {
    const key = Math.min(255, Math.max(0, Math.trunc(note)));
    const voices = this.voices;
    let chosen: Voice | undefined = voices.find((v) => v.active && v.note === key);
    chosen ??= voices.find((v) => !v.active);
    if (chosen === undefined) {
      chosen = voices[0];
      for (const v of voices) if (v.age < chosen.age) chosen = v;
    }
    this.age++;
    if (!chosen.active) chosen.reset();
    // Velocity 0..1, 0.8 when not given; not a number at all plays as 0.
    const vel = typeof velocity === 'number' ? f(velocity) : f(0.8);
    chosen.note = key;
    chosen.freq = keyFrequency(key);
    chosen.vel = Number.isFinite(vel) ? Math.min(1, Math.max(0, vel)) : 0;
    chosen.gate = true;
    chosen.env.stage = STAGE_ATTACK;
    chosen.env2.stage = STAGE_ATTACK;
    chosen.age = this.age;
  }

  /** Releases every voice holding this key. */
  noteOff(note: number): void {
    const key = Math.min(255, Math.max(0, Math.trunc(note)));
    for (const v of this.voices) if (v.note === key && v.gate) this.release(v);
  }

  allOff(): void {
    for (const v of this.voices) if (v.gate) this.release(v);
  }

  private release(v: Voice): void {
    v.gate = false;
    v.env.stage = STAGE_RELEASE;
    v.env2.stage = STAGE_RELEASE;
  }

  // ---- rendering -----------------------------------------------------------------------

  /**
   * Renders one quantum into channel 0 of `channels` and copies it to the
   * others. A failure silences the quantum and is reported once.
   */
  process(channels: Float32Array[] | undefined, params: ParamValues): boolean {
    try {
      this.render(channels, params);
    } catch (error) {
      if (channels !== undefined) for (const channel of channels) channel.fill(0);
      if (!this.reportedError) {
        this.reportedError = true;
        const message = error instanceof Error ? (error.stack ?? error.message) : String(error);
        this.post({ type: 'error', message });
      }
    }
    return true;
  }

  render(channels: Float32Array[] | undefined, params: ParamValues): void {
    if (channels === undefined || channels.length === 0) return;
    const out = channels[0];
    const n = out.length;
    out.fill(0);
    for (let axis = 0; axis < 3; axis++) {
      // Read so that no number is boxed: a missing or empty parameter is 0.
      const positions = params[PARAM_NAMES[axis]];
      const rates = params[PARAM_NAMES[axis + 3]];
      const position = positions !== undefined && positions.length > 0 ? f(positions[0]) : 0;
      const rate = rates !== undefined && rates.length > 0 ? f(rates[0]) : 0;
      this.target[axis] = position > 0 ? (position > 1 ? 1 : position) : 0;
      this.scanRates[axis] = rate > 0 ? (rate > 20 ? 20 : rate) : 0;
    }
    for (let at = 0; at < n; at += CHUNK) this.renderChunk(out, at, Math.min(CHUNK, n - at));
    cleanOutput(out, n);
    for (let c = 1; c < channels.length; c++) channels[c].set(out);
    this.report(n);
  }

  private renderChunk(out: Float32Array, at: number, m: number): void {
    const clock = this.clock;
    clock.dt = f(m / this.sampleRate);
    this.beginChunk();
    const synth = this.synth;
    const table = this.table;
    const voices = this.voices;
    if (table === null) {
      for (let i = 0; i < VOICE_COUNT; i++) {
        const v = voices[i];
        if (!v.active) continue;
        stepEnvelope(v.env2, synth.adsr2, clock);
        stepEnvelope(v.env, synth.adsr, clock);
      }
      return;
    }
    const from = this.fadeFrom;
    const renderer = this.renderer;
    renderer.fadeStart = this.fadePos;
    let u = this.fullRamp;
    if (m !== CHUNK) {
      u = this.shortRamp;
      for (let t = 0; t < m; t++) u[t] = (t + 1) / m;
    }
    const tg = this.tg;
    for (let i = 0; i < VOICE_COUNT; i++) {
      const v = voices[i];
      if (!v.active) continue;
      stepEnvelope(v.env2, synth.adsr2, clock);
      stepEnvelope(v.env, synth.adsr, clock);
      this.modulate(v);
      renderer.read(v, tg, table, from, m, u);
      renderer.mix(v, synth, tg, m, out, at);
      v.posX = tg.x;
      v.posY = tg.y;
      v.posZ = tg.z;
      v.g = tg.gain;
      v.inc = tg.inc;
      v.fresh = false;
      if (v.age === this.age) {
        this.reported[0] = tg.x;
        this.reported[1] = tg.y;
        this.reported[2] = tg.z;
      }
    }
    if (from !== null) {
      this.fadePos = f(this.fadePos + f(m * renderer.fadeStep));
      if (this.fadePos >= 1) {
        this.faded = this.fadeFrom;
        this.fadeFrom = null;
      }
    }
  }

  /** Positions, controllers and LFOs move by one chunk. */
  private beginChunk(): void {
    const dt = this.clock.dt;
    if (!this.smoothed) {
      this.baseSmooth.set(this.target);
      this.smoothed = true;
    }
    // One-pole glides: 1 - e^(-dt / tau), 5 ms for positions, 8 ms for controllers.
    const a = f(1 - f(Math.exp(f(dt / POSITION_TAU))));
    const P = this.P;
    for (let axis = 0; axis < 3; axis++) {
      const b = f(this.baseSmooth[axis] + f(f(this.target[axis] - this.baseSmooth[axis]) * a));
      this.baseSmooth[axis] = b;
      P[axis] = b;
      const rate = this.scanRates[axis];
      if (rate > 0) {
        let ph = f(f(this.scanPhase[axis] + f(rate * dt)) % 1);
        if (!(ph - ph === 0)) ph = 0;
        this.scanPhase[axis] = ph;
        P[axis] = ph < 0.5 ? f(2 * ph) : f(2 - f(2 * ph));
      }
    }

    const a2 = f(1 - f(Math.exp(f(dt / CONTROL_TAU))));
    const controls = this.controls;
    const heard = this.heard;
    for (let i = 0; i < 5; i++) {
      const diff = f(controls[i] - heard[i]);
      heard[i] = Math.abs(diff) < CONTROL_SNAP ? controls[i] : f(heard[i] + f(diff * a2));
    }

    // The tempo is the settings' tempo: the page has no host transport, so a
    // tempo-synced LFO runs freely at tempo / 60 / sync.
    const synth = this.synth;
    const tempo = synth.tempo;
    const bps = f((tempo > 20 ? (tempo > 999 ? 999 : tempo) : 20) / 60);
    for (let i = 0; i < 3; i++) {
      const old = this.lfoPhase[i];
      const sync = synth.lfoSync[i];
      const next = sync > 0 ? f(old + f(f(bps / sync) * dt)) : f(old + f(synth.lfoRate[i] * dt));
      if (next >= 1 || next < old) {
        // The random shape's next value: one 32-bit xorshift step, mapped to -1..1.
        let x = this.rng[0];
        x = (x ^ (x << 13)) >>> 0;
        x = (x ^ (x >>> 17)) >>> 0;
        x = (x ^ (x << 5)) >>> 0;
        this.rng[0] = x;
        this.lfoHeld[i] = f(f(f(x) * 2 ** -32 * 2) - 1);
      }
      let p = f(next % 1);
      if (!(p - p === 0)) p = 0;
      this.lfoPhase[i] = p;
      let value: number;
      switch (synth.lfoShape[i]) {
        case SHAPE_TRIANGLE:
          value = p < 0.5 ? f(f(4 * p) - 1) : f(3 - f(4 * p));
          break;
        case SHAPE_SAW:
          value = f(f(2 * p) - 1);
          break;
        case SHAPE_SQUARE:
          value = p < 0.5 ? 1 : -1;
          break;
        case SHAPE_RANDOM:
          value = this.lfoHeld[i];
          break;
        default:
          value = f(Math.sin(f(TWO_PI * p)));
          break;
      }
      if (synth.lfoUnipolar[i] !== 0) value = f(f(value + 1) * 0.5);
      this.lfoVal[i] = value;
    }
    this.reported.set(P);
  }

  /** The modulation matrix for voice `v` into the chunk targets. */
  private modulate(v: Voice): void {
    const synth = this.synth;
    const routes = synth.routes;
    const active = synth.activeRoutes;
    const values = this.sources;
    values[0] = this.lfoVal[0];
    values[1] = this.lfoVal[1];
    values[2] = this.lfoVal[2];
    values[3] = v.env.level;
    values[4] = v.env2.level;
    values[5] = v.vel;
    values[6] = this.heard[WHEEL];
    values[7] = this.heard[PRESSURE];
    const key = f(f(v.note - 60) / 72);
    values[8] = key < -1 ? -1 : key > 1 ? 1 : key;
    values[9] = this.heard[CC_A];
    values[10] = this.heard[CC_A + 1];
    values[11] = this.heard[CC_A + 2];
    let dx = 0;
    let dy = 0;
    let dz = 0;
    let dcut = 0;
    let dres = 0;
    let pitchSum = 0;
    let ampSum = 0;
    for (let s = 0; s < SOURCE_COUNT; s++) {
      if ((active & (1 << s)) === 0) continue;
      const x = values[s];
      const at = s * ROUTE_SIZE;
      dx = f(dx + f(x * routes[at + ROUTE_X]));
      dy = f(dy + f(x * routes[at + ROUTE_Y]));
      dz = f(dz + f(x * routes[at + ROUTE_Z]));
      dcut = f(dcut + f(x * routes[at + ROUTE_CUTOFF]));
      dres = f(dres + f(x * routes[at + ROUTE_RES]));
      const p = routes[at + ROUTE_PITCH];
      pitchSum = f(pitchSum + f(f(f(x * 24) * p) * Math.abs(p)));
      if (s !== SOURCE_ENV) ampSum = f(ampSum + f(x * routes[at + ROUTE_AMP]));
    }
    const pitch = f(this.bend + pitchSum);
    const amp = f(1 + ampSum);
    const tg = this.tg;
    tg.freq = pitch === 0 ? v.freq : f(v.freq * f(2 ** f(pitch / 12)));
    // Positions within 0..1 (NaN to 0).
    const x = f(this.P[0] + dx);
    const y = f(this.P[1] + dy);
    const z = f(this.P[2] + dz);
    tg.x = x > 0 ? (x > 1 ? 1 : x) : 0;
    tg.y = y > 0 ? (y > 1 ? 1 : y) : 0;
    tg.z = z > 0 ? (z > 1 ? 1 : z) : 0;
    const ea = routes[SOURCE_ENV * ROUTE_SIZE + ROUTE_AMP];
    const env = v.env.level;
    const e = f(f(f(1 - ea) * (v.gate ? 1 : env)) + f(ea * env));
    tg.gain = f(f(f(0.25 * f(0.35 + f(0.65 * v.vel))) * e) * Math.max(0, amp));
    tg.inc = f(tg.freq / this.sampleRate);
    tg.dcut = dcut;
    tg.dres = dres;
  }

  // ---- reports -------------------------------------------------------------------------

  private report(n: number): void {
    const rates = this.scanRates;
    if (rates[0] > 0 || rates[1] > 0 || rates[2] > 0 || this.synth.positionRoutes !== 0) {
      this.reportCountdown -= n;
      if (this.reportCountdown <= 0) {
        this.reportCountdown = POSITION_REPORT_SAMPLES;
        const p = this.positionReport;
        p.x = this.reported[0];
        p.y = this.reported[1];
        p.z = this.reported[2];
        this.post(p);
      }
    }
    this.modReport -= n;
    if (this.modReport > 0) return;
    this.modReport = this.modReportSamples;
    // The voice values are those of the newest sounding note.
    const m = this.modValues;
    m.lfo[0] = this.lfoVal[0];
    m.lfo[1] = this.lfoVal[1];
    m.lfo[2] = this.lfoVal[2];
    m.wheel = this.heard[WHEEL];
    m.pressure = this.heard[PRESSURE];
    m.cc[0] = this.heard[CC_A];
    m.cc[1] = this.heard[CC_A + 1];
    m.cc[2] = this.heard[CC_A + 2];
    let newest: Voice | null = null;
    for (let i = 0; i < VOICE_COUNT; i++) {
      const v = this.voices[i];
      if (v.active && (newest === null || v.age >= newest.age)) newest = v;
    }
    m.env = newest === null ? 0 : newest.env.level;
    m.env2 = newest === null ? 0 : newest.env2.level;
    m.vel = newest === null ? 0 : newest.vel;
    const key = newest === null ? 0 : f(f(newest.note - 60) / 72);
    m.key = key < -1 ? -1 : key > 1 ? 1 : key;
    this.post(m);
  }
}
