// The synth settings as the oscillator plays them: the record of the last
// "synth" message, read once (settingsReader.ts) with every number rounded to
// single precision as the native engine holds it, and copied into fixed numeric
// storage for the per-chunk loops. A record that cannot be read leaves the patch
// unchanged.

import {
  defaultSettings,
  FILTER_TYPE_BANDPASS,
  FILTER_TYPE_OFF,
  filterTypes,
  LFO_SHAPE_SINE,
  lfoShapes,
  modSourceRoutes,
  ROUTE_SIZE,
  ROUTE_X,
  ROUTE_Y,
  ROUTE_Z,
  routeTargets,
  SOURCE_COUNT,
} from '../lib/synth/settingsTable';
import type { ModMatrix, Route, SynthSettings } from '../lib/synth/types';
import { readSettings } from './settingsReader';

// The numbers the loops compare with, under the names they use.
export {
  LFO_SHAPE_SINE as SHAPE_SINE,
  LFO_SHAPE_TRIANGLE as SHAPE_TRIANGLE,
  LFO_SHAPE_SAW as SHAPE_SAW,
  LFO_SHAPE_SQUARE as SHAPE_SQUARE,
  LFO_SHAPE_RANDOM as SHAPE_RANDOM,
  FILTER_TYPE_OFF as FILTER_OFF,
  FILTER_TYPE_LOWPASS as FILTER_LOWPASS,
  FILTER_TYPE_HIGHPASS as FILTER_HIGHPASS,
  FILTER_TYPE_BANDPASS as FILTER_BANDPASS,
  ROUTE_X,
  ROUTE_Y,
  ROUTE_Z,
  ROUTE_CUTOFF,
  ROUTE_RES,
  ROUTE_PITCH,
  ROUTE_AMP,
  ROUTE_SIZE,
  SOURCE_COUNT,
  SOURCE_ENV,
} from '../lib/synth/settingsTable';

/** Route members in storage order; a route is ROUTE_SIZE consecutive amounts. */
export const ROUTE_MEMBERS = routeTargets.map((target) => target.id);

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
  filterType = FILTER_TYPE_OFF;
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
      this.lfoShape[i] = shape < 0 ? LFO_SHAPE_SINE : shape;
      this.lfoUnipolar[i] = lfo.unipolar === true ? 1 : 0;
      this.lfoSync[i] = lfo.sync ?? 0;
    }
    for (let s = 0; s < SOURCE_COUNT; s++) {
      const route = routeOf(mod, s);
      for (let k = 0; k < ROUTE_SIZE; k++) this.routes[s * ROUTE_SIZE + k] = route[ROUTE_MEMBERS[k]];
    }
    // A type this oscillator does not know filters as a band-pass.
    const type = filterTypes.indexOf(filter.type);
    this.filterType = type < 0 ? FILTER_TYPE_BANDPASS : type;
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
