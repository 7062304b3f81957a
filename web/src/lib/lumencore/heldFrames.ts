// Frames held in the module's memory until `free()`: work repeated over many frames
// (an effect recomputed at every move of a slider) copies them in once, and each call
// transforms a run of them without copying each frame in and out of the module.

import type { RawHeldFrames } from './raw';

// Frames the page forgets to free are released when their wrapper is collected.
const unfreed = new FinalizationRegistry<RawHeldFrames>((raw) => raw.delete());

export class HeldFrames {
  #raw: RawHeldFrames | null;
  readonly count: number;
  readonly frameSize: number;

  /** Takes a record made for `frames` and writes them into it. */
  constructor(raw: RawHeldFrames, frames: readonly ArrayLike<number>[]) {
    this.#raw = raw;
    this.count = raw.frameCount();
    this.frameSize = raw.frameSize();
    unfreed.register(this, raw, this);
    const samples = raw.samples();
    frames.forEach((frame, i) => samples.set(frame, i * this.frameSize));
  }

  #record(): RawHeldFrames {
    if (this.#raw === null) throw new Error('HeldFrames was used after free()');
    return this.#raw;
  }

  /**
   * `applyAttr` of frames first … first + count − 1, each result a new array the
   * caller owns, bit for bit what `applyAttr` gives for that frame.
   */
  applyAttr(first: number, count: number, attribute: number, amount: number): Float32Array[] {
    const results = this.#record().applyAttr(first, count, attribute, amount);
    if (typeof results === 'string') throw new Error(results);
    const n = this.frameSize;
    return Array.from({ length: count }, (_, k) => results.slice(k * n, (k + 1) * n));
  }

  /** Releases the frames; the object must not be used afterwards. Freeing twice does nothing. */
  free(): void {
    if (this.#raw === null) return;
    unfreed.unregister(this);
    this.#raw.delete();
    this.#raw = null;
  }
}
