// The synth settings record in its JSON form: the engine's settings as the plug-in
// sends them ("synth" of "init" and "params"), as the page stores them under
// "lumentide.synth" and as the page's oscillator plays them. Members are listed in
// the engine's declaration order.

export type LfoShape = 'sine' | 'triangle' | 'saw' | 'square' | 'random';

export type FilterType = 'off' | 'lowpass' | 'highpass' | 'bandpass';

export interface Adsr {
  a: number;
  d: number;
  s: number;
  r: number;
}

export interface Lfo {
  rate: number;
  shape: LfoShape;
  /** Output mapped from -1..1 to 0..1; absent means false. */
  unipolar?: boolean;
  /** Period in quarter notes when following the tempo; absent or 0 means free-running. */
  sync?: number;
}

/** The amounts by which one modulation source moves the seven destinations. */
export interface Route {
  x: number;
  y: number;
  z: number;
  cutoff: number;
  res: number;
  pitch: number;
  amp: number;
}

export type RouteTarget = keyof Route;

export interface ModMatrix {
  lfo: [Route, Route, Route];
  env: Route;
  env2: Route;
  vel: Route;
  wheel: Route;
  pressure: Route;
  key: Route;
  cc: [Route, Route, Route];
}

export interface Filter {
  type: FilterType;
  cutoff: number;
  resonance: number;
}

export interface SynthSettings {
  adsr: Adsr;
  adsr2: Adsr;
  lfos: [Lfo, Lfo, Lfo];
  mod: ModMatrix;
  filter: Filter;
  /** Beats per minute used when the host gives no tempo. */
  tempo: number;
  /** MIDI controller numbers of the sources CC A, CC B and CC C. */
  cc: [number, number, number];
}
