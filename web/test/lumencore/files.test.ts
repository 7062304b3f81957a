// WAV and Surge .wt files through the module, and the decoded-audio object.
import { beforeAll, describe, expect, it } from 'vitest';
import { decodeSurge, decodeWav, encodeSurge, encodeWav, init, wasmMemoryBytes } from '$lib/lumencore';
import { f32 } from './helpers';

beforeAll(async () => {
  await init();
});

const text = (bytes: Uint8Array, at: number, length: number): string => String.fromCharCode(...bytes.subarray(at, at + length));

function surgeHeader(frameSize: number, frames: number, flags: number): Uint8Array {
  const out = new Uint8Array(12);
  out.set([0x76, 0x61, 0x77, 0x74]);
  const view = new DataView(out.buffer);
  view.setUint32(4, frameSize, true);
  view.setUint16(8, frames, true);
  view.setUint16(10, flags, true);
  return out;
}

describe('encodeWav and decodeWav', () => {
  it('writes a tagged 32-bit file of 2048 zeros in 8298 bytes', () => {
    const bytes = encodeWav(new Float32Array(2048), 2048, 44100, 32, true, 0, 0);
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes.length).toBe(8298);
    expect(text(bytes, 0, 4)).toBe('RIFF');
    expect(text(bytes, 36, 4)).toBe('clm ');
    expect(text(bytes, 44, 38)).toBe('<!>2048 10000000 wavetable (Lumentide)');

    const audio = decodeWav(bytes);
    expect([audio.sampleRate, audio.channels, audio.bitsPerSample]).toEqual([44100, 1, 32]);
    expect([audio.frameSizeHint, audio.surgeFrameSize]).toEqual([2048, 2048]);
    expect([audio.gridCols, audio.gridRows, audio.gridLayers]).toEqual([undefined, undefined, undefined]);
    expect(audio.samples).toHaveLength(2048);
    audio.free();
  });

  it('carries a wt3d grid', () => {
    const table = Float32Array.from({ length: 8 * 16 }, (_, i) => (i % 16) / 16 - 0.5);
    const audio = decodeWav(encodeWav(table, 16, 48000, 24, false, 2, 2));
    expect([audio.gridCols, audio.gridRows, audio.gridLayers]).toEqual([2, 2, 2]);
    expect(audio.frameSizeHint).toBe(16);
    expect(audio.surgeFrameSize).toBeUndefined();
    audio.free();
  });

  it('a plain WAV file has no hints', () => {
    const audio = decodeWav(encodeWav(f32([0.5, -0.5]), 2, 22050, 16, false, 0, 0));
    expect(audio.frameSizeHint).toBeUndefined();
    expect(audio.surgeFrameSize).toBeUndefined();
    expect(Array.from(audio.samples)).toEqual([16384 / 32768, -16384 / 32768]);
    audio.free();
  });

  it.each([
    [() => encodeWav(new Float32Array(8), 4, 44100, 8, true, 0, 0), 'invalid argument: unsupported bit depth 8'],
    // The bit depth is taken as an unsigned 8-bit value: 264 is 8.
    [() => encodeWav(new Float32Array(8), 4, 44100, 264, true, 0, 0), 'invalid argument: unsupported bit depth 8'],
    [() => encodeWav(new Float32Array(24), 4, 44100, 16, true, 4, 1), "invalid argument: 6 frames don't fill 4 rows x 1 layers"],
    [() => encodeWav(new Float32Array(10), 0, 44100, 16, true, 0, 0), 'invalid argument: frame size must be > 0'],
    [() => decodeWav(new Uint8Array(0)), 'invalid format: not a RIFF/WAVE file'],
    [() => decodeWav(new TextEncoder().encode('RIFF\0\0\0\0WAVEfmt ')), 'invalid format: missing fmt chunk'],
  ])('refuses %#', (call, message) => {
    expect(call).toThrow(new Error(message));
  });
});

describe('encodeSurge and decodeSurge', () => {
  it('writes 16-bit samples clamped and rounded', () => {
    const bytes = encodeSurge(f32([1, -0.25, 1.5, NaN]), 4, true);
    expect(Array.from(bytes)).toEqual([0x76, 0x61, 0x77, 0x74, 4, 0, 0, 0, 1, 0, 12, 0, 0xff, 0x7f, 0x00, 0xe0, 0xff, 0x7f, 0x00, 0x00]);
    const floats = encodeSurge(f32([1.5, NaN]), 2, false);
    expect(floats.length).toBe(20);
    expect(new DataView(floats.buffer).getFloat32(12, true)).toBe(1.5);
  });

  it('reads a 16-bit file as a 44100 Hz, 32-bit, mono record', () => {
    const audio = decodeSurge(encodeSurge(f32([1, -0.25, 0.5, 0]), 2, true));
    expect([audio.sampleRate, audio.channels, audio.bitsPerSample]).toEqual([44100, 1, 32]);
    expect([audio.frameSizeHint, audio.surgeFrameSize]).toEqual([2, 2]);
    expect(audio.gridCols).toBeUndefined();
    expect(Array.from(audio.samples)).toEqual([32767 / 32768, -8192 / 32768, 16384 / 32768, 0]);
    audio.free();
  });

  it.each([
    [surgeHeader(4, 1, 0x0101), 'unsupported: Surge .wt sample (not a wavetable)'],
    [new Uint8Array(11), 'invalid format: not a Surge .wt file'],
    [surgeHeader(0, 3, 0), 'invalid argument: frame size must be > 0'],
    [surgeHeader(2048, 3, 0), 'invalid format: Surge .wt data is truncated'],
  ])('refuses %#', (bytes, message) => {
    expect(() => decodeSurge(bytes)).toThrow(new Error(message));
  });

  it('a header claiming 2^32 x 65535 samples is refused without growing memory', () => {
    const before = wasmMemoryBytes();
    for (const flags of [0, 0x0c]) {
      expect(() => decodeSurge(surgeHeader(0xffffffff, 65535, flags))).toThrow(new Error('invalid format: Surge .wt data is truncated'));
    }
    expect(wasmMemoryBytes()).toBe(before);
  });

  it('refuses more than 65535 frames', () => {
    expect(() => encodeSurge(new Float32Array(65536 * 4), 4, false)).toThrow(
      new Error('invalid argument: Surge .wt holds at most 65535 frames'),
    );
    expect(encodeSurge(new Float32Array(65535 * 4), 4, true).length).toBe(12 + 65535 * 8);
  });
});

describe('inputs too large for the module', () => {
  it.each([
    ['decodeWav', () => decodeWav({ length: 2 ** 40 } as unknown as Uint8Array)],
    ['encodeSurge', () => encodeSurge({ length: 2 ** 27 + 1 } as unknown as Float32Array, 1, false)],
    ['encodeWav', () => encodeWav({ length: -1 } as unknown as Float32Array, 1, 44100, 16, false, 0, 0)],
  ])('%s refuses them before copying', (_name, call) => {
    const before = wasmMemoryBytes();
    expect(call).toThrow(new Error("invalid argument: input is too large for the module's memory"));
    expect(wasmMemoryBytes()).toBe(before);
  });
});

describe('the decoded-audio object', () => {
  it('reads samples afresh each time, frees once, and refuses reads after free', () => {
    const audio = decodeWav(encodeWav(f32([0.25, -0.5, 0.75, 1]), 4, 44100, 32, true, 0, 0));
    const first = audio.samples;
    const second = audio.samples;
    expect(first).not.toBe(second);
    expect(first).toEqual(second);
    first[0] = 9;
    expect(audio.samples[0]).toBe(0.25);
    audio.free();
    audio.free();
    expect(() => audio.sampleRate).toThrow('DecodedAudio was read after free()');
  });

  it('answers the dispose protocol', () => {
    const audio = decodeSurge(encodeSurge(new Float32Array(8), 8, false));
    const dispose = (audio as unknown as Record<symbol, () => void>)[
      (Symbol as unknown as { dispose?: symbol }).dispose ?? Symbol.for('Symbol.dispose')
    ];
    expect(typeof dispose).toBe('function');
    dispose.call(audio);
    expect(() => audio.samples).toThrow('DecodedAudio was read after free()');
  });
});
