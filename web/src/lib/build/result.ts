// The Build dialog's result for its current settings: the classic morph or a
// sweep, or the error shown in place of the preview.
import type { Frame } from '$lib/table/frames';
import { buildTable } from './buildTable';
import { classicMorph } from './classicMorph';
import { buildCount, type BuildSettings } from './settings';

export const tooManyFrames = 'Tables can hold 1–1024 frames.';
export const maxBuildFrames = 1024;
export const classicMin = 5;
export const classicMax = 256;

export interface BuildRequest {
  settings: BuildSettings;
  /** The classic form: `classicCount` frames of the classic morph. */
  classic: boolean;
  classicCount: number;
  /** The focused frame, the seed when the settings say "selected". */
  seedFrame: Frame | null;
  /** The table's frame size: shapes and the classic morph are made at it. */
  frameSize: number;
}

export interface BuildResult {
  frames: Frame[];
  rows: number;
  layers: number;
  /** The classic morph's keyframes; a sweep has none. */
  keys: boolean[] | null;
}

export type BuildOutcome = { result: BuildResult; error: null } | { result: null; error: string };

/** Frames of the classic form: at least 5, at most 256. */
export function clampClassicCount(count: number): number {
  if (!Number.isFinite(count)) return classicMin;
  return Math.min(classicMax, Math.max(classicMin, Math.round(count)));
}

export function requestedCount(request: BuildRequest): number {
  return request.classic ? clampClassicCount(request.classicCount) : buildCount(request.settings);
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Computes the result; a count outside 1 … 1024 and every thrown error become the error text. */
export function computeBuild(request: BuildRequest): BuildOutcome {
  const count = requestedCount(request);
  if (!(count >= 1 && count <= maxBuildFrames)) return { result: null, error: tooManyFrames };
  try {
    if (request.classic) {
      const morph = classicMorph(request.frameSize, count);
      return { result: { frames: morph.frames, rows: 1, layers: 1, keys: morph.keys }, error: null };
    }
    const built = buildTable(request.settings, request.seedFrame, request.frameSize);
    return { result: { ...built, keys: null }, error: null };
  } catch (error) {
    return { result: null, error: errorText(error) };
  }
}
