// The loaded module, one for the whole page, as the operations reach it.

import type { Failure, RawLumencore } from './raw';

let raw: RawLumencore | null = null;

/** The loaded module; throws until `init` has finished. */
export function lib(): RawLumencore {
  if (raw === null) throw new Error('The wavetable library is not loaded: await init() first');
  return raw;
}

export function setLoaded(module: RawLumencore): void {
  raw = module;
}

export function isLoaded(): boolean {
  return raw !== null;
}

/** A result, or the failure's text thrown as an Error. */
export function check<T>(result: T | Failure): T {
  if (typeof result === 'string') throw new Error(result);
  return result;
}
