// A wavetable file as a morph source: its frames with their grid (a volume
// gives its first layer; a row is one row of frames).
import { decodeAudioFile, decodeSurgeFile } from '$lib/import/decode';
import { readFileBytes } from '$lib/import/files';
import { sliceFixed } from '$lib/lumencore';
import { splitFrames, type Frame } from '$lib/table/frames';

export interface SourceTable {
  frames: Frame[];
  cols: number;
  rows: number;
}

const surgeName = /\.wt$/i;
const noFrames = (name: string) => new Error(`“${name}” holds no whole frames.`);

/** The frames of a table read from bytes (the file's name tells a Surge .wt from a WAV). */
export async function readTableBytes(bytes: Uint8Array, name: string): Promise<SourceTable> {
  if (surgeName.test(name)) {
    const surge = decodeSurgeFile(bytes);
    const hint = surge.frameSizeHint ?? 0;
    const frames = hint > 0 ? splitFrames(surge.samples, hint) : [];
    if (frames.length === 0) throw noFrames(name);
    return { frames, cols: frames.length, rows: 1 };
  }
  const audio = await decodeAudioFile(bytes, name);
  const hint = audio.frameSizeHint ?? 0;
  if (!(hint > 0)) {
    throw new Error(`${name} isn’t a wavetable (no frame size tag). Turn it into one with New → Sample first.`);
  }
  if (audio.grid !== undefined) {
    const { cols, rows } = audio.grid;
    const frames = splitFrames(audio.samples, hint).slice(0, cols * rows);
    if (frames.length < cols * rows || frames.length === 0) throw noFrames(name);
    return { frames, cols, rows };
  }
  const frames = splitFrames(sliceFixed(audio.samples, hint), hint);
  if (frames.length === 0) throw noFrames(name);
  return { frames, cols: frames.length, rows: 1 };
}

export async function readTableFile(file: File): Promise<SourceTable> {
  return readTableBytes(await readFileBytes(file), file.name);
}
