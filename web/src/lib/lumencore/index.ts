// The wavetable library as the page calls it: 24 operations of the library's
// WebAssembly module. `init()` loads the module once; the operations then run
// synchronously. Inputs are copied into the module and results copied out
// into new arrays the caller owns. A failing operation throws an Error whose
// message is the library's text ("invalid argument: frame size must be > 0")
// or the operation's own check ("frames must share a length"). Beside them,
// `holdFrames` keeps frames in the module's memory for work repeated over them.

import { defaultModuleUrl, instantiate, type InitInput } from './loader';
import { isLoaded, setLoaded } from './module';
import * as operations from './operations';

export * from './operations';
export { DecodedAudio } from './decodedAudio';
export { HeldFrames } from './heldFrames';
export { isLoaded } from './module';
export type { InitInput } from './loader';

/** Attribute numbers of `applyAttr` and `propagate` (-1: none). */
export const ATTRIBUTE_NONE = -1;

/** The library's exports, as `init` returns them. */
export type Lumencore = typeof operations;

let starting: Promise<Lumencore> | null = null;

/**
 * Loads the module (once per page) and returns its operations. Without an input
 * it loads the module bundled with the page. Later calls return the same
 * exports without loading again; a failed load may be retried.
 */
export function init(input?: InitInput): Promise<Lumencore> {
  if (isLoaded()) return Promise.resolve(operations);
  starting ??= instantiate(input ?? defaultModuleUrl()).then(
    (module) => {
      setLoaded(module);
      return operations;
    },
    (error: unknown) => {
      starting = null;
      throw error;
    },
  );
  return starting;
}
