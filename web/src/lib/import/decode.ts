// The two decode wrappers over the wavetable library, and the decoding of any
// audio file: WAV through the library first, everything else through the browser.
import { decodeSurge, decodeWav, type DecodedAudio } from '$lib/lumencore';
import { AiffError, isAiff, readAiff } from './aiff';
import { decodeWithBrowser } from './browserDecode';
import type { GridShape } from './types';

/** A WAV or Surge file as the library read it. */
export interface DecodedFile {
  sampleRate: number;
  channels: number;
  bitsPerSample: number;
  frameSizeHint?: number;
  surgeFrameSize?: number;
  /** The file's wt3d grid, present only when it fits the samples. */
  grid?: GridShape;
  /** Mono samples. */
  samples: Float32Array;
}

/** Audio from any decoder; the hints come from the WAV decoder only. */
export interface DecodedAudioFile {
  sampleRate: number;
  samples: Float32Array;
  frameSizeHint?: number;
  grid?: GridShape;
}

/** Copies what the page needs out of the module and frees the record, also when copying fails. */
function copyDecoded(audio: DecodedAudio): DecodedFile {
  try {
    const decoded: DecodedFile = {
      sampleRate: audio.sampleRate,
      channels: audio.channels,
      bitsPerSample: audio.bitsPerSample,
      frameSizeHint: audio.frameSizeHint,
      surgeFrameSize: audio.surgeFrameSize,
      samples: audio.samples,
    };
    const cols = audio.gridCols;
    if (cols !== undefined) decoded.grid = { cols, rows: audio.gridRows ?? 1, layers: audio.gridLayers ?? 1 };
    return decoded;
  } finally {
    audio.free();
  }
}

/** Reads a WAV file; a library failure is thrown with the library's text. */
export function decodeWavFile(bytes: Uint8Array): DecodedFile {
  return copyDecoded(decodeWav(bytes));
}

/** Reads a Surge .wt file; a library failure is thrown with the library's text. */
export function decodeSurgeFile(bytes: Uint8Array): DecodedFile {
  return copyDecoded(decodeSurge(bytes));
}

const wavName = /\.wave?$/i;

/**
 * Decodes any audio file to mono. A WAV file the library cannot read (a compressed
 * format, say) is handed to the browser's decoder instead, which decodes at 44,100 Hz.
 * An AIFF file that the browser's decoder refuses is read here, at its own rate.
 */
export async function decodeAudioFile(bytes: Uint8Array, name: string): Promise<DecodedAudioFile> {
  if (wavName.test(name)) {
    try {
      const { sampleRate, samples, frameSizeHint, grid } = decodeWavFile(bytes);
      return { sampleRate, samples, frameSizeHint, grid };
    } catch {
      // The browser may still know the format.
    }
  }
  try {
    return await decodeWithBrowser(bytes, name);
  } catch (refusal) {
    if (!isAiff(bytes)) throw refusal;
  }
  return decodeAiffFile(bytes, name);
}

/** Reads an AIFF or AIFF-C file; a file that cannot be read fails saying why. */
export function decodeAiffFile(bytes: Uint8Array, name: string): DecodedAudioFile {
  try {
    const { sampleRate, samples } = readAiff(bytes);
    return { sampleRate, samples };
  } catch (error) {
    if (error instanceof AiffError) throw new Error(`“${name}” can’t be read as AIFF: ${error.message}.`);
    throw error;
  }
}
