// The synth settings as the oscillator plays them: a settings record (the JSON
// form the page keeps and sends) read once per "synth" message into fixed
// numeric storage, every number rounded to single precision as the native
// engine holds it. A record that cannot be read leaves the patch unchanged.

import { isRecord } from './records';

const f = Math.fround;

export const SHAPE_SINE = 0;
export const SHAPE_TRIANGLE = 1;
export const SHAPE_SAW = 2;
export const SHAPE_SQUARE = 3;
export const SHAPE_RANDOM = 4;

const shapeCodes: Record<string, number> = {
  sine: SHAPE_SINE,
  triangle: SHAPE_TRIANGLE,
  saw: SHAPE_SAW,
  square: SHAPE_SQUARE,
  random: SHAPE_RANDOM,
};

export const FILTER_OFF = 0;
export const FILTER_LOWPASS = 1;
export const FILTER_HIGHPASS = 2;
export const FILTER_BANDPASS = 3;

const filterCodes: Record<string, number> = {
  off: FILTER_OFF,
  lowpass: FILTER_LOWPASS,
  highpass: FILTER_HIGHPASS,
  bandpass: FILTER_BANDPASS,
};

/** Route members in storage order; a route is 7 consecutive amounts. */
export const ROUTE_MEMBERS = ['x', 'y', 'z', 'cutoff', 'res', 'pitch', 'amp'] as const;
export const ROUTE_X = 0;
export const ROUTE_Y = 1;
export const ROUTE_Z = 2;
export const ROUTE_CUTOFF = 3;
export const ROUTE_RES = 4;
export const ROUTE_PITCH = 5;
export const ROUTE_AMP = 6;
export const ROUTE_SIZE = ROUTE_MEMBERS.length;

/** The twelve modulation sources in engine order. */
export const SOURCE_COUNT = 12;
/** Index of the Env 1 source, whose amp amount weights the amplitude envelope. */
export const SOURCE_ENV = 3;
// Where each source's route sits in the matrix: a member name, or a list and an entry.
const sourcePaths: ReadonlyArray<readonly [string, number]> = [
  ['lfo', 0],
  ['lfo', 1],
  ['lfo', 2],
  ['env', -1],
  ['env2', -1],
  ['vel', -1],
  ['wheel', -1],
  ['pressure', -1],
  ['key', -1],
  ['cc', 0],
  ['cc', 1],
  ['cc', 2],
];

export class SynthPatch {
  /** Envelope 1 and 2: attack, decay, sustain, release. */
  readonly adsr = new Float32Array(4);
  readonly adsr2 = new Float32Array(4);
  readonly lfoRate = new Float32Array(3);
  readonly lfoShape = new Int32Array(3);
  readonly lfoUnipolar = new Uint8Array(3);
  readonly lfoSync = new Float32Array(3);
  /** Source s, member k at s * ROUTE_SIZE + k. */
  readonly routes = new Float32Array(SOURCE_COUNT * ROUTE_SIZE);
  /** Bit s set when any amount of source s is not 0. */
  activeRoutes = 0;
  /** Bit s set when source s moves X, Y or Z. */
  positionRoutes = 0;
  filterType = FILTER_OFF;
  cutoff = f(2000);
  resonance = f(0.2);
  tempo = 120;
  readonly cc = new Int32Array([16, 17, 18]);

  constructor() {
    this.adsr.set([0.005, 0.2, 0.8, 0.25]);
    this.adsr2.set([0.3, 0.8, 0.3, 0.6]);
    this.lfoRate.set([0.5, 2, 0.1]);
    this.lfoShape.set([SHAPE_SINE, SHAPE_TRIANGLE, SHAPE_SINE]);
    this.routes[SOURCE_ENV * ROUTE_SIZE + ROUTE_AMP] = 1;
    this.updateMasks();
  }

  copyFrom(other: SynthPatch): void {
    this.adsr.set(other.adsr);
    this.adsr2.set(other.adsr2);
    this.lfoRate.set(other.lfoRate);
    this.lfoShape.set(other.lfoShape);
    this.lfoUnipolar.set(other.lfoUnipolar);
    this.lfoSync.set(other.lfoSync);
    this.routes.set(other.routes);
    this.activeRoutes = other.activeRoutes;
    this.positionRoutes = other.positionRoutes;
    this.filterType = other.filterType;
    this.cutoff = other.cutoff;
    this.resonance = other.resonance;
    this.tempo = other.tempo;
    this.cc.set(other.cc);
  }

  updateMasks(): void {
    let active = 0;
    let position = 0;
    for (let s = 0; s < SOURCE_COUNT; s++) {
      const at = s * ROUTE_SIZE;
      for (let k = 0; k < ROUTE_SIZE; k++) {
        if (this.routes[at + k] !== 0) active |= 1 << s;
      }
      if (this.routes[at + ROUTE_X] !== 0 || this.routes[at + ROUTE_Y] !== 0 || this.routes[at + ROUTE_Z] !== 0) {
        position |= 1 << s;
      }
    }
    this.activeRoutes = active;
    this.positionRoutes = position;
  }
}

// ---- reading a settings record ------------------------------------------------

class Malformed extends Error {}

/** A number that single precision can hold. */
function float32(value: unknown): number {
  if (typeof value !== 'number') throw new Malformed();
  const x = f(value);
  if (!Number.isFinite(x)) throw new Malformed();
  return x;
}

function optionalFloat32(value: unknown, fallback: number): number {
  return value === undefined ? fallback : float32(value);
}

function readAdsr(value: unknown, into: Float32Array): void {
  if (!isRecord(value)) throw new Malformed();
  into[0] = float32(value.a);
  into[1] = float32(value.d);
  into[2] = float32(value.s);
  into[3] = float32(value.r);
}

function readLfos(value: unknown, into: SynthPatch): void {
  if (!Array.isArray(value) || value.length !== 3) throw new Malformed();
  for (let i = 0; i < 3; i++) {
    const lfo: unknown = value[i];
    if (!isRecord(lfo) || typeof lfo.shape !== 'string') throw new Malformed();
    into.lfoRate[i] = float32(lfo.rate);
    // Shapes this oscillator does not know play as a sine.
    into.lfoShape[i] = shapeCodes[lfo.shape] ?? SHAPE_SINE;
    if (lfo.unipolar !== undefined && typeof lfo.unipolar !== 'boolean') throw new Malformed();
    into.lfoUnipolar[i] = lfo.unipolar === true ? 1 : 0;
    into.lfoSync[i] = optionalFloat32(lfo.sync, 0);
  }
}

function readRoute(value: unknown, into: Float32Array, at: number): void {
  if (value === undefined) return;
  if (!isRecord(value)) throw new Malformed();
  for (let k = 0; k < ROUTE_SIZE; k++) into[at + k] = optionalFloat32(value[ROUTE_MEMBERS[k]], 0);
}

function readMatrix(value: unknown, into: Float32Array): void {
  if (!isRecord(value)) throw new Malformed();
  into.fill(0);
  for (const list of ['lfo', 'cc']) {
    const routes = value[list];
    if (routes !== undefined && (!Array.isArray(routes) || routes.length !== 3)) throw new Malformed();
  }
  for (let s = 0; s < SOURCE_COUNT; s++) {
    const [name, entry] = sourcePaths[s];
    const member = value[name];
    readRoute(entry < 0 ? member : (member as unknown[] | undefined)?.[entry], into, s * ROUTE_SIZE);
  }
}

function readFilter(value: unknown, into: SynthPatch): void {
  if (value === undefined) {
    into.filterType = FILTER_OFF;
    into.cutoff = f(2000);
    into.resonance = f(0.2);
    return;
  }
  if (!isRecord(value) || typeof value.type !== 'string') throw new Malformed();
  // A type this oscillator does not know filters as a band-pass.
  into.filterType = filterCodes[value.type] ?? FILTER_BANDPASS;
  into.cutoff = float32(value.cutoff);
  into.resonance = float32(value.resonance);
}

function readCc(value: unknown, into: Int32Array): void {
  if (value === undefined) {
    into.set([16, 17, 18]);
    return;
  }
  if (!Array.isArray(value) || value.length !== 3) throw new Malformed();
  for (let i = 0; i < 3; i++) {
    const n: unknown = value[i];
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0 || n > 255) throw new Malformed();
    into[i] = n;
  }
}

/**
 * Reads a settings record into `into`. Missing optional parts take their
 * defaults (envelope 2 that of envelope 1, no filter, tempo 120, controllers
 * 16/17/18, missing routes and amounts 0). Answers false, leaving `into` as it
 * was, when the record is not one: `adsr`, `lfos` and `mod` missing, a value of
 * the wrong kind, or a number that is not finite in single precision.
 */
export function readSynth(value: unknown, into: SynthPatch): boolean {
  if (!isRecord(value)) return false;
  const next = new SynthPatch();
  try {
    readAdsr(value.adsr, next.adsr);
    if (value.adsr2 === undefined) next.adsr2.set(next.adsr);
    else readAdsr(value.adsr2, next.adsr2);
    readLfos(value.lfos, next);
    readMatrix(value.mod, next.routes);
    readFilter(value.filter, next);
    next.tempo = optionalFloat32(value.tempo, 120);
    readCc(value.cc, next.cc);
  } catch (error) {
    if (error instanceof Malformed) return false;
    throw error;
  }
  next.updateMasks();
  into.copyFrom(next);
  return true;
}
