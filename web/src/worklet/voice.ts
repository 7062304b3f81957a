// One voice of the oscillator, its chunk targets, and the rendering of one
// voice's chunk: the table read along the position ramp, the crossfade from
// the previous table, the gain ramp, the phase, and the voice filter.

import { FILTER_HIGHPASS, FILTER_LOWPASS, FILTER_OFF, type SynthPatch } from './synthPatch';
import { FilterCoefs, STAGE_OFF, TINY, type EnvelopeState } from './modulation';
import { levelFor, type PlayTable } from './playTable';
import { ChunkPoints, GridReader, VoiceRamp } from './tableRead';

const f = Math.fround;

export const CHUNK = 32;

class Envelope implements EnvelopeState {
  level = 0;
  stage = STAGE_OFF;
}

export class Voice {
  /** Note counter value when this voice last started a note; 0 if never used. */
  age = 0;
  /** Envelope 1 (the amplitude envelope; the voice is free while it is off) and envelope 2. */
  readonly env = new Envelope();
  readonly env2 = new Envelope();
  note = 0;
  /** Hz */
  freq = 0;
  vel = 0;
  /** 0 <= phase < 1 */
  phase = 0;
  /** Filter integrator states. */
  ic1 = 0;
  ic2 = 0;
  /** Position, gain and phase increment reached at the end of the last chunk. */
  posX = 0;
  posY = 0;
  posZ = 0;
  g = 0;
  inc = 0;
  /** The key is held. */
  gate = false;
  /** pos, g and inc hold nothing yet: the next chunk starts from its own targets. */
  fresh = true;

  get active(): boolean {
    return this.env.stage !== STAGE_OFF;
  }

  /** Back to the idle voice. */
  reset(): void {
    this.age = 0;
    this.env.level = 0;
    this.env.stage = STAGE_OFF;
    this.env2.level = 0;
    this.env2.stage = STAGE_OFF;
    this.note = 0;
    this.freq = 0;
    this.vel = 0;
    this.phase = 0;
    this.ic1 = 0;
    this.ic2 = 0;
    this.posX = 0;
    this.posY = 0;
    this.posZ = 0;
    this.g = 0;
    this.inc = 0;
    this.gate = false;
    this.fresh = true;
  }
}

/** What the modulation gives one voice for a chunk. */
export class ChunkTargets {
  /** Frequency in Hz. */
  freq = 0;
  /** Position at the chunk's end. */
  x = 0;
  y = 0;
  z = 0;
  /** Gain and phase increment at the chunk's end. */
  gain = 0;
  inc = 0;
  /** Filter offsets: cutoff in six-octave units, resonance. */
  dcut = 0;
  dres = 0;
}

/**
 * Renders voices one chunk at a time into `buf`, then mixes them into the
 * output. Numbers reach it through fields and objects, not call arguments, so
 * that rendering boxes nothing.
 */
export class VoiceRenderer {
  readonly buf = new Float32Array(CHUNK);
  /** The crossfade's progress at the chunk start, and its increase per sample. */
  fadeStart = 0;
  fadeStep = 0;
  readonly sampleRate: number;
  private readonly old = new Float32Array(CHUNK);
  private readonly pts = new ChunkPoints();
  private readonly ramp = new VoiceRamp();
  private readonly now = new GridReader();
  private readonly before = new GridReader();
  private readonly coefs: FilterCoefs;

  constructor(sampleRate: number) {
    this.sampleRate = sampleRate;
    this.coefs = new FilterCoefs(sampleRate);
  }

  /**
   * Fills buf[0..m) with voice `v`'s samples: the table read along the
   * position ramp from the voice's last position to the targets, blended from
   * the crossfade source `from`, times the gain ramp. Advances the voice's
   * phase. u[t] = (t+1)/m.
   */
  read(v: Voice, tg: ChunkTargets, table: PlayTable, from: PlayTable | null, m: number, u: Float32Array): void {
    const level = levelFor(table, tg.freq, this.sampleRate);
    const now = this.now;
    const before = this.before;
    now.use(table, level);
    if (from !== null) {
      // The level depends only on the frame size and the level count.
      before.use(from, from.n === table.n && from.levels === table.levels ? level : levelFor(from, tg.freq, this.sampleRate));
    }
    const fresh = v.fresh;
    const r = fresh ? tg.gain : v.g;
    const z = fresh ? tg.inc : v.inc;
    const dInc = f(tg.inc - z);
    const pts = this.pts;
    pts.m = m;
    const lx = fresh ? tg.x : v.posX;
    const ly = fresh ? tg.y : v.posY;
    const lz = fresh ? tg.z : v.posZ;
    pts.still = lx === tg.x && ly === tg.y && lz === tg.z;
    const buf = this.buf;
    if (pts.still && from === null) {
      pts.x[0] = tg.x;
      pts.y[0] = tg.y;
      pts.z[0] = tg.z;
      const ramp = this.ramp;
      ramp.phase = v.phase;
      ramp.inc = z;
      ramp.dInc = dInc;
      ramp.gain = r;
      ramp.dGain = f(tg.gain - r);
      if (now.playStill(buf, pts, u, ramp)) {
        const phase = ramp.phase;
        v.phase = phase - phase === 0 ? phase : 0;
        return;
      }
    }

    // The phase of every sample first: the reads then depend on nothing else.
    const phases = pts.phase;
    let phase = v.phase;
    if (dInc === 0) {
      // A steady pitch: the increment is z throughout.
      for (let t = 0; t < m; t++) {
        phases[t] = phase;
        phase = f(phase + z);
        if (!(phase < 1)) phase = f(phase - Math.floor(phase));
      }
    } else {
      for (let t = 0; t < m; t++) {
        phases[t] = phase;
        phase = f(phase + f(z + f(dInc * u[t])));
        if (!(phase < 1)) phase = f(phase - Math.floor(phase));
      }
    }
    v.phase = phase - phase === 0 ? phase : 0;

    if (pts.still) {
      pts.x[0] = tg.x;
      pts.y[0] = tg.y;
      pts.z[0] = tg.z;
    } else {
      const dx = f(tg.x - lx);
      const dy = f(tg.y - ly);
      const dz = f(tg.z - lz);
      for (let t = 0; t < m; t++) {
        const ut = u[t];
        pts.x[t] = f(lx + f(dx * ut));
        pts.y[t] = f(ly + f(dy * ut));
        pts.z[t] = f(lz + f(dz * ut));
      }
    }

    now.fill(buf, pts);
    let fading = from !== null;
    if (fading && pts.still) {
      // A crossfade between tables that give this point from the very same
      // frames (a one-frame edit elsewhere) blends equal values.
      now.placeFirst(pts);
      before.placeFirst(pts);
      fading = !now.sameAs(before);
    }
    if (fading) {
      const old = this.old;
      before.fill(old, pts);
      const x0 = this.fadeStart;
      const step = this.fadeStep;
      for (let t = 0; t < m; t++) {
        const x = Math.min(1, f(x0 + f((t + 1) * step)));
        if (x < 1) buf[t] = f(old[t] + f(f(buf[t] - old[t]) * x));
      }
    }
    const dGain = f(tg.gain - r);
    if (dGain === 0) {
      // A steady gain (a sustained note).
      for (let t = 0; t < m; t++) {
        const s = f(buf[t] * r);
        buf[t] = s - s === 0 ? s : 0;
      }
    } else {
      for (let t = 0; t < m; t++) {
        const s = f(buf[t] * f(r + f(dGain * u[t])));
        buf[t] = s - s === 0 ? s : 0;
      }
    }
  }

  /**
   * Adds buf[0..m) to out[at..at+m), through the voice's state-variable filter
   * unless the settings' filter is off. A non-finite filter output adds
   * nothing; the states are flushed after the chunk.
   */
  mix(v: Voice, synth: SynthPatch, tg: ChunkTargets, m: number, out: Float32Array, at: number): void {
    const buf = this.buf;
    const type = synth.filterType;
    if (type === FILTER_OFF) {
      for (let t = 0; t < m; t++) out[at + t] += buf[t];
      return;
    }
    const c = this.coefs;
    c.set(synth, tg);
    const k = c.k;
    const a1 = c.a1;
    const a2 = c.a2;
    const a3 = c.a3;
    let s1 = v.ic1;
    let s2 = v.ic2;
    for (let t = 0; t < m; t++) {
      const x = buf[t];
      const w = f(x - s2);
      const band = f(f(a1 * s1) + f(a2 * w));
      const low = f(f(s2 + f(a2 * s1)) + f(a3 * w));
      s1 = f(f(2 * band) - s1);
      s2 = f(f(2 * low) - s2);
      const y = type === FILTER_LOWPASS ? low : type === FILTER_HIGHPASS ? f(f(x - f(k * band)) - low) : f(k * band);
      if (y - y === 0) out[at + t] += y;
    }
    v.ic1 = s1 - s1 === 0 && Math.abs(s1) >= TINY ? s1 : 0;
    v.ic2 = s2 - s2 === 0 && Math.abs(s2) >= TINY ? s2 : 0;
  }
}

/** Output cleaning: non-finite samples and magnitudes below TINY become 0. */
export function cleanOutput(out: Float32Array, length: number): void {
  for (let t = 0; t < length; t++) {
    const x = Math.abs(out[t]);
    if (!(x >= TINY && x < Infinity)) out[t] = 0;
  }
}
