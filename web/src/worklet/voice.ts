// One voice of the oscillator, its chunk targets, and the rendering of one
// voice's chunk: the table read along the position ramp, the crossfade from
// the previous table, the gain ramp, the phase, and the voice filter.

import { FILTER_HIGHPASS, FILTER_LOWPASS, FILTER_OFF } from './synthPatch';
import { FilterCoefs, STAGE_OFF, TINY, flushed, type EnvelopeState } from './modulation';
import { levelFor, type PlayTable } from './playTable';
import { ReadPoint, locate, sameReads, sampleAt } from './tableRead';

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

/** Renders voices one chunk at a time into `buf`, then mixes them into the output. */
export class VoiceRenderer {
  readonly buf = new Float32Array(CHUNK);
  private readonly now = new ReadPoint();
  private readonly before = new ReadPoint();
  private readonly coefs = new FilterCoefs();

  /**
   * Fills buf[0..m) with voice `v`'s samples: the table read at the position
   * ramp from the voice's last position to the targets, blended from the
   * crossfade source `from` (progress x0 at the chunk start, `step` per
   * sample), times the gain ramp. Advances the voice's phase. u[t] = (t+1)/m.
   */
  read(
    v: Voice,
    tg: ChunkTargets,
    table: PlayTable,
    from: PlayTable | null,
    x0: number,
    step: number,
    m: number,
    u: Float32Array,
    sampleRate: number,
  ): void {
    const level = levelFor(table, tg.freq, sampleRate);
    const oldLevel =
      from === null ? 0 : from.n === table.n && from.levels === table.levels ? level : levelFor(from, tg.freq, sampleRate);
    const lx = v.fresh ? tg.x : v.posX;
    const ly = v.fresh ? tg.y : v.posY;
    const lz = v.fresh ? tg.z : v.posZ;
    const r = v.fresh ? tg.gain : v.g;
    const z = v.fresh ? tg.inc : v.inc;
    const dGain = f(tg.gain - r);
    const dInc = f(tg.inc - z);
    const buf = this.buf;
    const now = this.now;
    const before = this.before;
    let phase = v.phase;

    if (lx === tg.x && ly === tg.y && lz === tg.z) {
      locate(now, table, level, tg.x, tg.y, tg.z);
      // A crossfade between tables that give this point from the very same
      // frames (a one-frame edit elsewhere) blends equal values: read once.
      let fading = from !== null;
      if (fading) {
        locate(before, from!, oldLevel, tg.x, tg.y, tg.z);
        fading = !sameReads(now, before);
      }
      for (let t = 0; t < m; t++) {
        let s = sampleAt(now, phase);
        if (fading) {
          const x = Math.min(1, f(x0 + f((t + 1) * step)));
          if (x < 1) {
            const old = sampleAt(before, phase);
            s = f(old + f(f(s - old) * x));
          }
        }
        const ut = u[t];
        s = f(s * f(r + f(dGain * ut)));
        buf[t] = Number.isFinite(s) ? s : 0;
        phase = f(phase + f(z + f(dInc * ut)));
        if (!(phase < 1)) phase = f(phase - Math.floor(phase));
      }
    } else {
      const dx = f(tg.x - lx);
      const dy = f(tg.y - ly);
      const dz = f(tg.z - lz);
      for (let t = 0; t < m; t++) {
        const ut = u[t];
        const qx = f(lx + f(dx * ut));
        const qy = f(ly + f(dy * ut));
        const qz = f(lz + f(dz * ut));
        locate(now, table, level, qx, qy, qz);
        let s = sampleAt(now, phase);
        if (from !== null) {
          const x = Math.min(1, f(x0 + f((t + 1) * step)));
          if (x < 1) {
            locate(before, from, oldLevel, qx, qy, qz);
            const old = sampleAt(before, phase);
            s = f(old + f(f(s - old) * x));
          }
        }
        s = f(s * f(r + f(dGain * ut)));
        buf[t] = Number.isFinite(s) ? s : 0;
        phase = f(phase + f(z + f(dInc * ut)));
        if (!(phase < 1)) phase = f(phase - Math.floor(phase));
      }
    }
    v.phase = Number.isFinite(phase) ? phase : 0;
  }

  /**
   * Adds buf[0..m) to out[at..at+m), through the voice's state-variable filter
   * unless `type` is off. A non-finite filter output adds nothing; the states
   * are flushed after the chunk.
   */
  mix(
    v: Voice,
    type: number,
    cutoff: number,
    resonance: number,
    tg: ChunkTargets,
    sampleRate: number,
    m: number,
    out: Float32Array,
    at: number,
  ): void {
    const buf = this.buf;
    if (type === FILTER_OFF) {
      for (let t = 0; t < m; t++) out[at + t] += buf[t];
      return;
    }
    const c = this.coefs;
    c.set(cutoff, resonance, tg.dcut, tg.dres, sampleRate);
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
      if (Number.isFinite(y)) out[at + t] += y;
    }
    v.ic1 = flushed(s1);
    v.ic2 = flushed(s2);
  }
}

/** Output cleaning: non-finite samples and magnitudes below TINY become 0. */
export function cleanOutput(out: Float32Array, length: number): void {
  for (let t = 0; t < length; t++) {
    const x = Math.abs(out[t]);
    if (!(x >= TINY && x < Infinity)) out[t] = 0;
  }
}
