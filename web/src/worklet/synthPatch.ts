// The synth settings as the oscillator plays them: the record of the last
// "synth" message, read once (settingsReader.ts) with every number rounded to
// single precision as the native engine holds it, and copied into fixed numeric
// storage for the per-chunk loops. A record that cannot be read leaves the patch
// unchanged.

import { defaultSettings, filterTypes, lfoShapes, modSourceRoutes, routeTargets } from '../lib/synth/settingsTable';
import type { ModMatrix, Route, SynthSettings } from '../lib/synth/types';
import { readSettings } from './settingsReader';

// Shapes and filter types by their position in the table.
export const SHAPE_SINE = lfoShapes.indexOf('sine');
export const SHAPE_TRIANGLE = lfoShapes.indexOf('triangle');
export const SHAPE_SAW = lfoShapes.indexOf('saw');
export const SHAPE_SQUARE = lfoShapes.indexOf('square');
export const SHAPE_RANDOM = lfoShapes.indexOf('random');

export const FILTER_OFF = filterTypes.indexOf('off');
export const FILTER_LOWPASS = filterTypes.indexOf('lowpass');
export const FILTER_HIGHPASS = filterTypes.indexOf('highpass');
export const FILTER_BANDPASS = filterTypes.indexOf('bandpass');

/** Route members in storage order; a route is 7 consecutive amounts. */
export const ROUTE_MEMBERS = routeTargets.map((target) => target.id);
export const ROUTE_X = ROUTE_MEMBERS.indexOf('x');
export const ROUTE_Y = ROUTE_MEMBERS.indexOf('y');
export const ROUTE_Z = ROUTE_MEMBERS.indexOf('z');
export const ROUTE_CUTOFF = ROUTE_MEMBERS.indexOf('cutoff');
export const ROUTE_RES = ROUTE_MEMBERS.indexOf('res');
export const ROUTE_PITCH = ROUTE_MEMBERS.indexOf('pitch');
export const ROUTE_AMP = ROUTE_MEMBERS.indexOf('amp');
export const ROUTE_SIZE = ROUTE_MEMBERS.length;

/** The twelve modulation sources in engine order. */
export const SOURCE_COUNT = modSourceRoutes.length;
/** Index of the Env 1 source, whose amp amount weights the amplitude envelope. */
export const SOURCE_ENV = modSourceRoutes.findIndex((source) => source.id === 'env');

function routeOf(mod: ModMatrix, source: number): Route {
  const { member, entry } = modSourceRoutes[source];
  const held = mod[member];
  return Array.isArray(held) ? held[entry ?? 0] : held;
}

export class SynthPatch {
  /** The settings as read, numbers in single precision; the members below copy what the loops read most. */
  settings: SynthSettings;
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
  tempo = 0;
  readonly cc = new Int32Array(3);

  constructor() {
    this.settings = readSettings(defaultSettings()) as SynthSettings;
    this.fill(this.settings);
  }

  /** Takes a read record and copies it into the fixed storage. */
  fill(settings: SynthSettings): void {
    this.settings = settings;
    const { adsr, adsr2, lfos, mod, filter } = settings;
    this.adsr.set([adsr.a, adsr.d, adsr.s, adsr.r]);
    this.adsr2.set([adsr2.a, adsr2.d, adsr2.s, adsr2.r]);
    for (let i = 0; i < 3; i++) {
      const lfo = lfos[i];
      this.lfoRate[i] = lfo.rate;
      // Shapes this oscillator does not know play as a sine.
      const shape = lfoShapes.indexOf(lfo.shape);
      this.lfoShape[i] = shape < 0 ? SHAPE_SINE : shape;
      this.lfoUnipolar[i] = lfo.unipolar === true ? 1 : 0;
      this.lfoSync[i] = lfo.sync ?? 0;
    }
    for (let s = 0; s < SOURCE_COUNT; s++) {
      const route = routeOf(mod, s);
      for (let k = 0; k < ROUTE_SIZE; k++) this.routes[s * ROUTE_SIZE + k] = route[ROUTE_MEMBERS[k]];
    }
    // A type this oscillator does not know filters as a band-pass.
    const type = filterTypes.indexOf(filter.type);
    this.filterType = type < 0 ? FILTER_BANDPASS : type;
    this.tempo = settings.tempo;
    this.cc.set(settings.cc);
    this.updateMasks();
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

/**
 * Reads a settings record into `into`. Missing optional parts take their
 * defaults (envelope 2 that of envelope 1, no filter, tempo 120, controllers
 * 16/17/18, missing routes and amounts 0). Answers false, leaving `into` as it
 * was, when the record is not one: `adsr`, `lfos` and `mod` missing, a value of
 * the wrong kind, or a number that is not finite in single precision.
 */
export function readSynth(value: unknown, into: SynthPatch): boolean {
  const settings = readSettings(value);
  if (settings === null) return false;
  into.fill(settings);
  return true;
}
