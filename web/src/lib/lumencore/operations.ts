// The library's operations as the page calls them. Each is declared once, in
// `RawLumencore` (raw.ts); the wrappers here take its arguments, copy results out
// into arrays the caller owns (Emscripten's bindings already do) and throw a
// failure's text as an Error. Only the operations whose result the page wraps in
// a class of its own are written out.

import { DecodedAudio } from './decodedAudio';
import { HeldFrames } from './heldFrames';
import { check, lib } from './module';
import type { Failure, RawLumencore } from './raw';

type Operation = Exclude<keyof RawLumencore, 'decodeSurge' | 'decodeWav' | 'holdFrames'>;
type Checked<F> = F extends (...args: infer A) => infer R ? (...args: A) => Exclude<R, Failure> : never;

function checked<K extends Operation>(name: K): Checked<RawLumencore[K]> {
  return ((...args: unknown[]) => check((lib()[name] as (...a: unknown[]) => unknown)(...args))) as Checked<RawLumencore[K]>;
}

export const alignZeroCrossings = checked('alignZeroCrossings');
export const applyAttr = checked('applyAttr');
export const bandlimitFrame = checked('bandlimitFrame');
export const blendFrames = checked('blendFrames');
export const detectPeriod = checked('detectPeriod');
export const encodeSurge = checked('encodeSurge');
export const encodeWav = checked('encodeWav');
export const extractCycles = checked('extractCycles');
export const frameFromSpectrum = checked('frameFromSpectrum');
export const frameMagnitudes = checked('frameMagnitudes');
export const framePhases = checked('framePhases');
export const interpolateAt = checked('interpolateAt');
export const interpolateFrames = checked('interpolateFrames');
export const mipLength = checked('mipLength');
export const mipmaps = checked('mipmaps');
export const normalize = checked('normalize');
export const propagate = checked('propagate');
export const removeDc = checked('removeDc');
export const resampleTable = checked('resampleTable');
export const sliceFixed = checked('sliceFixed');
export const spectralSnapshots = checked('spectralSnapshots');
export const wasmMemoryBytes = checked('wasmMemoryBytes');

export function decodeSurge(bytes: Uint8Array): DecodedAudio {
  return new DecodedAudio(check(lib().decodeSurge(bytes)));
}

export function decodeWav(bytes: Uint8Array): DecodedAudio {
  return new DecodedAudio(check(lib().decodeWav(bytes)));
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
