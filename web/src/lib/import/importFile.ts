// What one file becomes: frames (with a grid shape when the file has one), or raw
// audio for the Sample dialog.
import { resampleTable, sliceFixed } from '$lib/lumencore';
import { flattenFrames, splitFrames, type Frame } from '$lib/table/frames';
import { decodeAudioFile, decodeSurgeFile } from './decode';
import { stripExtension } from './files';
import { detectSwnSphere, swnSphere } from './swn';
import type { FramesResult, ImportResult } from './types';

const surgeName = /\.wt$/i;

function withFrames(name: string, result: FramesResult): FramesResult {
  if (result.frames.length === 0) throw new Error(`“${name}” holds no whole frames.`);
  return result;
}

/** Cuts samples at a frame-size hint; a file without a usable hint gives no frames. */
function framesAt(samples: Float32Array, hint: number | undefined): Frame[] {
  return hint !== undefined && hint > 0 ? splitFrames(samples, hint) : [];
}

/**
 * Decides what a file holds, in order: a Surge table; a WAV with a wt3d grid; a
 * WAV with a frame-size tag; an SWN sphere; otherwise raw audio. Files that give
 * no frame and recordings without a sample are refused with a message.
 */
export async function importFile(bytes: Uint8Array, name: string): Promise<ImportResult> {
  if (surgeName.test(name)) {
    const surge = decodeSurgeFile(bytes);
    return withFrames(name, { frames: framesAt(surge.samples, surge.frameSizeHint) });
  }
  const audio = await decodeAudioFile(bytes, name);
  if (audio.grid !== undefined) {
    return withFrames(name, {
      frames: framesAt(audio.samples, audio.frameSizeHint),
      rows: audio.grid.rows,
      layers: audio.grid.layers,
    });
  }
  const hint = audio.frameSizeHint;
  if (hint !== undefined && hint > 0) {
    return withFrames(name, { frames: splitFrames(sliceFixed(audio.samples, hint), hint) });
  }
  const sphere = detectSwnSphere(audio.samples);
  if (sphere !== undefined) return { frames: sphere, rows: swnSphere.side, layers: swnSphere.side };
  if (audio.samples.length === 0) throw new Error(`“${name}” holds no audio.`);
  return { name: stripExtension(name), sampleRate: audio.sampleRate, samples: audio.samples };
}

/** Brings frames to a frame size: all of them resampled in one call when the size differs. */
export function fitFramesToSize(frames: Frame[], size: number): Frame[] {
  if (frames.length === 0 || frames[0].length === size) return frames;
  return splitFrames(resampleTable(flattenFrames(frames), frames[0].length, size), size);
}

/**
 * The longest recording that is resampled as one frame. Longer ones are first
 * averaged down to this length: a frame keeps at most half its size in harmonics,
 * far below what this length holds, and the library's transform stays small.
 */
export const maxSingleFrameSource = 65536;

/** Averages `samples` down to `length` samples, each the mean of its share of the input. */
function averageDown(samples: Float32Array, length: number): Float32Array {
  const out = new Float32Array(length);
  const step = samples.length / length;
  for (let i = 0; i < length; i++) {
    const from = Math.floor(i * step);
    const to = Math.max(from + 1, Math.floor((i + 1) * step));
    let sum = 0;
    for (let j = from; j < to; j++) sum += samples[j];
    out[i] = sum / (to - from);
  }
  return out;
}

/** A whole recording squeezed into one frame of `size` samples. */
export function recordingAsFrame(samples: Float32Array, size: number): Frame {
  const source = samples.length > maxSingleFrameSource ? averageDown(samples, maxSingleFrameSource) : samples;
  return resampleTable(source, source.length, size);
}
