// A decoded WAV or Surge file held in the module's memory until `free()`.

import type { RawDecodedAudio } from './raw';

const ABSENT = 9007199254740991; // 2^53 - 1: an optional value that is not there

const optional = (value: number): number | undefined => (value === ABSENT ? undefined : value);

// Records the page forgets to free are released when their wrapper is collected.
const unfreed = new FinalizationRegistry<RawDecodedAudio>((raw) => raw.delete());

const disposeSymbol: symbol = (Symbol as unknown as { dispose?: symbol }).dispose ?? Symbol.for('Symbol.dispose');

export class DecodedAudio {
  #raw: RawDecodedAudio | null;

  constructor(raw: RawDecodedAudio) {
    this.#raw = raw;
    unfreed.register(this, raw, this);
  }

  #record(): RawDecodedAudio {
    if (this.#raw === null) throw new Error('DecodedAudio was read after free()');
    return this.#raw;
  }

  get sampleRate(): number {
    return this.#record().sampleRate();
  }
  get channels(): number {
    return this.#record().channels();
  }
  get bitsPerSample(): number {
    return this.#record().bitsPerSample();
  }
  /** A new copy of the mono samples on every read. */
  get samples(): Float32Array {
    return this.#record().samples();
  }
  get frameSizeHint(): number | undefined {
    return optional(this.#record().frameSizeHint());
  }
  get surgeFrameSize(): number | undefined {
    return optional(this.#record().surgeFrameSize());
  }
  get gridCols(): number | undefined {
    return optional(this.#record().gridCols());
  }
  get gridRows(): number | undefined {
    return optional(this.#record().gridRows());
  }
  get gridLayers(): number | undefined {
    return optional(this.#record().gridLayers());
  }

  /** Releases the record; the object must not be read afterwards. Freeing twice does nothing. */
  free(): void {
    if (this.#raw === null) return;
    unfreed.unregister(this);
    this.#raw.delete();
    this.#raw = null;
  }
}

// The standard dispose protocol (`using audio = decodeWav(bytes)`) frees the record.
Object.defineProperty(DecodedAudio.prototype, disposeSymbol, {
  value(this: DecodedAudio): void {
    this.free();
  },
  writable: true,
  configurable: true,
});
