// Peaks of the frames the views draw, kept per frame. Frames never change in place
// (an edit makes a new array), so each frame is scanned once while it lives; after an
// edit, a table's peak scans only the frames that changed and looks the others up.
import { wavePeak } from '$lib/canvas';

const peaks = new WeakMap<object, number>();

/** `wavePeak` of the frame: its largest absolute sample, at least 1; scanned once per frame. */
export function keptWavePeak(frame: ArrayLike<number>): number {
  let peak = peaks.get(frame as object);
  if (peak === undefined) {
    peak = wavePeak(frame);
    peaks.set(frame as object, peak);
  }
  return peak;
}

/** The largest `keptWavePeak` of the frames, at least 1. */
export function tablePeak(frames: readonly ArrayLike<number>[]): number {
  let peak = 1;
  for (const frame of frames) peak = Math.max(peak, keptWavePeak(frame));
  return peak;
}
