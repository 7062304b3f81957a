// The wavetable library as the page calls it: 24 operations of the library's
// WebAssembly module. `init()` loads the module once; the operations then run
// synchronously. Inputs are copied into the module and results copied out
// into new arrays the caller owns. A failing operation throws an Error whose
// message is the library's text ("invalid argument: frame size must be > 0")
// or the operation's own check ("frames must share a length"). Beside them,
// `holdFrames` keeps frames in the module's memory for work repeated over them.

import { DecodedAudio } from './decodedAudio';
import { HeldFrames } from './heldFrames';
import { defaultModuleUrl, instantiate, type InitInput } from './loader';
import type { RawLumencore } from './raw';

export { DecodedAudio } from './decodedAudio';
export { HeldFrames } from './heldFrames';
export type { InitInput } from './loader';

/** Attribute numbers of `applyAttr` and `propagate` (-1: none). */
export const ATTRIBUTE_NONE = -1;

let raw: RawLumencore | null = null;
let starting: Promise<Lumencore> | null = null;

function lib(): RawLumencore {
  if (raw === null) throw new Error('The wavetable library is not loaded: await init() first');
  return raw;
}

function check<T>(result: T | string): T {
  if (typeof result === 'string') throw new Error(result);
  return result;
}

export function alignZeroCrossings(samples: Float32Array, frameSize: number): Float32Array {
  return check(lib().alignZeroCrossings(samples, frameSize));
}

export function applyAttr(frame: Float32Array, attribute: number, amount: number): Float32Array {
  return check(lib().applyAttr(frame, attribute, amount));
}

export function bandlimitFrame(frame: Float32Array, harmonics: number): Float32Array {
  return check(lib().bandlimitFrame(frame, harmonics));
}

export function blendFrames(frames: Float32Array, frameSize: number, weights: Float32Array, spectral: boolean): Float32Array {
  return check(lib().blendFrames(frames, frameSize, weights, spectral));
}

/** Reads a Surge .wt file: 44100 Hz, one channel, 32 bits, its frame size as both hints. */
export function decodeSurge(bytes: Uint8Array): DecodedAudio {
  return new DecodedAudio(check(lib().decodeSurge(bytes)));
}

export function decodeWav(bytes: Uint8Array): DecodedAudio {
  return new DecodedAudio(check(lib().decodeWav(bytes)));
}

/** The period in samples, or undefined when none is found. */
export function detectPeriod(audio: Float32Array, sampleRate: number, minHz: number, maxHz: number): number | undefined {
  return lib().detectPeriod(audio, sampleRate, minHz, maxHz);
}

export function encodeSurge(samples: Float32Array, frameSize: number, int16: boolean): Uint8Array {
  return check(lib().encodeSurge(samples, frameSize, int16));
}

export function encodeWav(
  samples: Float32Array,
  frameSize: number,
  sampleRate: number,
  bits: number,
  tagged: boolean,
  rows: number,
  layers: number,
): Uint8Array {
  return check(lib().encodeWav(samples, frameSize, sampleRate, bits, tagged, rows, layers));
}

export function extractCycles(audio: Float32Array, period: number, count: number, frameSize: number, snap: boolean): Float32Array {
  return check(lib().extractCycles(audio, period, count, frameSize, snap));
}

export function frameFromSpectrum(amplitudes: Float32Array, phases: Float32Array, frameSize: number): Float32Array {
  return check(lib().frameFromSpectrum(amplitudes, phases, frameSize));
}

export function frameMagnitudes(frame: Float32Array): Float32Array {
  return check(lib().frameMagnitudes(frame));
}

export function framePhases(frame: Float32Array): Float32Array {
  return check(lib().framePhases(frame));
}

export function interpolateAt(a: Float32Array, b: Float32Array, positions: Float32Array, spectral: boolean): Float32Array {
  return check(lib().interpolateAt(a, b, positions, spectral));
}

export function interpolateFrames(a: Float32Array, b: Float32Array, count: number, spectral: boolean): Float32Array {
  return check(lib().interpolateFrames(a, b, count, spectral));
}

export function mipLength(frameSize: number, level: number): number {
  return lib().mipLength(frameSize, level);
}

export function mipmaps(frame: Float32Array, levels: number): Float32Array {
  return check(lib().mipmaps(frame, levels));
}

export function normalize(samples: Float32Array, frameSize: number, perFrame: boolean, peak: number): Float32Array {
  return check(lib().normalize(samples, frameSize, perFrame, peak));
}

export function propagate(
  seed: Float32Array,
  cols: number,
  rows: number,
  layers: number,
  xAttr: number,
  xRange: number,
  yAttr: number,
  yRange: number,
  zAttr: number,
  zRange: number,
  centered: boolean,
  normalizeCells: boolean,
  noiseSeed: number,
): Float32Array {
  return check(
    lib().propagate(seed, cols, rows, layers, xAttr, xRange, yAttr, yRange, zAttr, zRange, centered, normalizeCells, noiseSeed),
  );
}

export function removeDc(samples: Float32Array, frameSize: number): Float32Array {
  return check(lib().removeDc(samples, frameSize));
}

export function resampleTable(samples: Float32Array, frameSize: number, newFrameSize: number): Float32Array {
  return check(lib().resampleTable(samples, frameSize, newFrameSize));
}

export function sliceFixed(audio: Float32Array, frameSize: number): Float32Array {
  return check(lib().sliceFixed(audio, frameSize));
}

export function spectralSnapshots(
  audio: Float32Array,
  sampleRate: number,
  count: number,
  frameSize: number,
  pitch: number,
  window: number,
  maxHarmonic: number,
): Float32Array {
  return check(lib().spectralSnapshots(audio, sampleRate, count, frameSize, pitch, window, maxHarmonic));
}

/**
 * Copies frames of one length into the module's memory, where `HeldFrames` works on
 * them until it is freed. Throws when the frames differ in length or do not fit.
 */
export function holdFrames(frames: readonly ArrayLike<number>[]): HeldFrames {
  const size = frames[0]?.length ?? 0;
  if (frames.some((frame) => frame.length !== size)) throw new Error('frames must share a length');
  return new HeldFrames(check(lib().holdFrames(frames.length, size)), frames);
}

/** The module's memory in bytes (64 KiB pages); it grows on demand and never shrinks. */
export function wasmMemoryBytes(): number {
  return lib().wasmMemoryBytes();
}

const operations = {
  alignZeroCrossings,
  applyAttr,
  bandlimitFrame,
  blendFrames,
  decodeSurge,
  decodeWav,
  detectPeriod,
  encodeSurge,
  encodeWav,
  extractCycles,
  frameFromSpectrum,
  frameMagnitudes,
  framePhases,
  interpolateAt,
  interpolateFrames,
  mipLength,
  mipmaps,
  normalize,
  propagate,
  removeDc,
  resampleTable,
  sliceFixed,
  spectralSnapshots,
  wasmMemoryBytes,
};

/** The library's exports, as `init` returns them. */
export type Lumencore = Readonly<typeof operations>;

/**
 * Loads the module (once per page) and returns its operations. Without an input
 * it loads the module bundled with the page. Later calls return the same
 * exports without loading again; a failed load may be retried.
 */
export function init(input?: InitInput): Promise<Lumencore> {
  if (raw !== null) return Promise.resolve(operations);
  starting ??= instantiate(input ?? defaultModuleUrl()).then(
    (module) => {
      raw = module;
      return Object.freeze(operations);
    },
    (error: unknown) => {
      starting = null;
      throw error;
    },
  );
  return starting;
}

/** True once `init` has finished. */
export function isLoaded(): boolean {
  return raw !== null;
}
