// The shape of the Emscripten module as the binding sees it: the one place where
// each operation is declared. Every operation returns its result, or a string
// with the failure's text that the page's wrapper (operations.ts) throws as an
// Error.

export type Failure = string;

/** The decoded-audio record living in module memory (an embind handle). */
export interface RawDecodedAudio {
  sampleRate(): number;
  channels(): number;
  bitsPerSample(): number;
  samples(): Float32Array;
  /** 2^53 - 1 when absent. */
  frameSizeHint(): number;
  surgeFrameSize(): number;
  gridCols(): number;
  gridRows(): number;
  gridLayers(): number;
  delete(): void;
}

type Floats = ArrayLike<number>;

/** Frames held in module memory across calls (an embind handle). */
export interface RawHeldFrames {
  frameCount(): number;
  frameSize(): number;
  /** A view of the held samples to write into; valid until the memory next grows. */
  samples(): Float32Array;
  /** The results back to back in a view valid until the next call, or the refusal's text. */
  applyAttr(first: number, count: number, attribute: number, amount: number): Float32Array | Failure;
  delete(): void;
}

export interface RawLumencore {
  alignZeroCrossings(samples: Floats, frameSize: number): Float32Array | Failure;
  applyAttr(frame: Floats, attribute: number, amount: number): Float32Array | Failure;
  bandlimitFrame(frame: Floats, harmonics: number): Float32Array | Failure;
  blendFrames(frames: Floats, frameSize: number, weights: Floats, spectral: boolean): Float32Array | Failure;
  /** Reads a Surge .wt file: 44100 Hz, one channel, 32 bits, its frame size as both hints. */
  decodeSurge(bytes: ArrayLike<number>): RawDecodedAudio | Failure;
  decodeWav(bytes: ArrayLike<number>): RawDecodedAudio | Failure;
  /** The period in samples, or undefined when none is found. */
  detectPeriod(audio: Floats, sampleRate: number, minHz: number, maxHz: number): number | undefined;
  encodeSurge(samples: Floats, frameSize: number, int16: boolean): Uint8Array | Failure;
  encodeWav(
    samples: Floats,
    frameSize: number,
    sampleRate: number,
    bits: number,
    tagged: boolean,
    rows: number,
    layers: number,
  ): Uint8Array | Failure;
  extractCycles(audio: Floats, period: number, count: number, frameSize: number, snap: boolean): Float32Array | Failure;
  frameFromSpectrum(amplitudes: Floats, phases: Floats, frameSize: number): Float32Array | Failure;
  frameMagnitudes(frame: Floats): Float32Array | Failure;
  holdFrames(count: number, frameSize: number): RawHeldFrames | Failure;
  framePhases(frame: Floats): Float32Array | Failure;
  interpolateAt(a: Floats, b: Floats, positions: Floats, spectral: boolean): Float32Array | Failure;
  interpolateFrames(a: Floats, b: Floats, count: number, spectral: boolean): Float32Array | Failure;
  mipLength(frameSize: number, level: number): number;
  mipmaps(frame: Floats, levels: number): Float32Array | Failure;
  normalize(samples: Floats, frameSize: number, perFrame: boolean, peak: number): Float32Array | Failure;
  propagate(
    seed: Floats,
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
    normalize: boolean,
    noiseSeed: number,
  ): Float32Array | Failure;
  removeDc(samples: Floats, frameSize: number): Float32Array | Failure;
  resampleTable(samples: Floats, frameSize: number, newFrameSize: number): Float32Array | Failure;
  sliceFixed(audio: Floats, frameSize: number): Float32Array | Failure;
  spectralSnapshots(
    audio: Floats,
    sampleRate: number,
    count: number,
    frameSize: number,
    pitch: number,
    window: number,
    maxHarmonic: number,
  ): Float32Array | Failure;
  /** The module's memory in bytes (64 KiB pages); it grows on demand and never shrinks. */
  wasmMemoryBytes(): number;
}

/** Options the Emscripten factory takes from us. */
export interface ModuleOptions {
  instantiateWasm(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void): object;
  print?(text: string): void;
  printErr?(text: string): void;
}

export type ModuleFactory = (options: ModuleOptions) => Promise<RawLumencore>;
