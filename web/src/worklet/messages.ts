// The wavetable oscillator's processor name, parameters and messages, shared by
// the processor and the page's audio engine.

import type { SynthSettings } from '../lib/synth/types';

export const PROCESSOR_NAME = 'wavetable-osc';

/** The processor's k-rate parameters, in this order: base positions, then scan speeds (Hz). */
export const PARAM_NAMES = ['position', 'positionY', 'positionZ', 'scanRate', 'scanRateY', 'scanRateZ'] as const;
export type ParamName = (typeof PARAM_NAMES)[number];

export interface ParamDescriptor {
  name: ParamName;
  defaultValue: number;
  minValue: number;
  maxValue: number;
  automationRate: 'k-rate';
}

export const PARAM_DESCRIPTORS: readonly ParamDescriptor[] = PARAM_NAMES.map((name, i) => ({
  name,
  defaultValue: 0,
  minValue: 0,
  maxValue: i < 3 ? 1 : 20,
  automationRate: 'k-rate' as const,
}));

// ---- page to processor -------------------------------------------------------------

/** A whole table: each frame's mip chain (all `levels` levels back to back, level 0 first). */
export interface TableMessage {
  type: 'table';
  n: number;
  rows: number;
  layers: number;
  levels: number;
  lengths: number[];
  frames: Float32Array[];
}

/** One frame's new mip chain, for a table of unchanged shape and frame size. */
export interface FrameMessage {
  type: 'frame';
  index: number;
  mips: Float32Array;
}

/**
 * A table that arrives in parts ("tablePart" messages, then "tableEnd"):
 * the oscillator plays on with the table it has until every chain has come,
 * then switches to the new one as to a "table". Table messages sent after
 * the start wait for its end; every other message acts at once. With `keep`,
 * the frames that get no chain keep those of the table being played (same
 * shape and frame size); otherwise every frame gets one.
 */
export interface TableStartMessage {
  type: 'tableStart';
  n: number;
  rows: number;
  layers: number;
  levels: number;
  lengths: number[];
  /** Frames in the table. */
  count: number;
  /** Chains the parts bring. */
  coming: number;
  keep: boolean;
}

/**
 * Some frames' chains, back to back in the order of `indices`; both buffers
 * are transferred. The chains are taken as they are: the page's mip cache
 * made them clean.
 */
export interface TablePartMessage {
  type: 'tablePart';
  indices: Int32Array;
  chains: Float32Array;
}

/** No more parts: a table whose chains have not all come is dropped. */
export interface TableEndMessage {
  type: 'tableEnd';
}

/** Scanning continues upward from these positions (0..1). */
export interface ScanFromMessage {
  type: 'scanFrom';
  x?: number;
  y?: number;
  z?: number;
}

export interface SynthMessage {
  type: 'synth';
  synth: SynthSettings;
}

/** Controller values: wheel and pressure 0..1, a CC number with its value 0..1, bend -1..1. */
export interface ControlValues {
  wheel?: number;
  pressure?: number;
  cc?: number;
  value?: number;
  bend?: number;
}

export interface ControlMessage extends ControlValues {
  type: 'control';
}

export interface NoteOnMessage {
  type: 'noteOn';
  note: number;
  /** 0..1; 0.8 when absent. */
  velocity?: number;
}

export interface NoteOffMessage {
  type: 'noteOff';
  note: number;
}

export interface AllOffMessage {
  type: 'allOff';
}

export type OscMessage =
  | TableMessage
  | FrameMessage
  | TableStartMessage
  | TablePartMessage
  | TableEndMessage
  | ScanFromMessage
  | SynthMessage
  | ControlMessage
  | NoteOnMessage
  | NoteOffMessage
  | AllOffMessage;

// ---- processor to page -------------------------------------------------------------

/** The twelve live modulation source values. */
export interface ModValues {
  lfo: [number, number, number];
  env: number;
  env2: number;
  vel: number;
  wheel: number;
  pressure: number;
  key: number;
  cc: [number, number, number];
}

export interface PositionReport {
  type: 'position';
  x: number;
  y: number;
  z: number;
}

export interface ModReport extends ModValues {
  type: 'mod';
}

export interface ErrorReport {
  type: 'error';
  message: string;
}

/** Buffers of tables the oscillator let go, handed back to be filled again. */
export interface SpareReport {
  type: 'spare';
  buffers: ArrayBuffer[];
}

export type OscReport = PositionReport | ModReport | ErrorReport | SpareReport;
