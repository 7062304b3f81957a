// The Sample dialog's settings and everything computed from them: the selection,
// its pitch, the snapshot markers and the resulting frames. Work that depends
// only on the selection (joining, pitch, each method's frames) is kept between
// calls, so moving a slider that only changes the layout or treatment does not
// analyse the audio again.
import type { SampleSource } from '$lib/import/types';
import type { Frame } from '$lib/table/frames';
import { axesCoordinates, layoutSize, maxLayoutFrames, roleCount, withFixedCounts, type Axis, type Dims } from './axes';
import { fileFrames, methodFrames, sampleFrameSteps, singleCycleFrames, type SnapshotInput } from './build';
import { finishSteps } from '$lib/work/frameScheduler';
import {
  detectPitch,
  guessFrameSize,
  initialMethod,
  isSnapshotMethod,
  sampleRolesFor,
  snapshotMethods,
  type SampleMethodId,
  type SnapshotMethodId,
} from './methods';
import { failedResult, guardedSteps, type DialogResult } from './result';
import type { DialogTarget } from './target';
import { audibleRange, joinedToSourceIndex, selectRange, type SampleRange, type Selection, type SoundPart } from './soundParts';

export interface SampleSettings {
  range: SampleRange;
  skipGaps: boolean;
  method: SampleMethodId;
  /** Samples per frame stored in the file ("Wavetable WAV"). */
  fileFrameSize: number;
  /** Samples per frame of the result. */
  frameSize: number;
  /** The pitch the user entered, or null to use the detected one. */
  userPitch: number | null;
  dims: Dims;
  axes: Axis[];
  darkest: number;
  mostDrive: number;
  /** Methods ticked for the Method axis. */
  methodAxis: SnapshotMethodId[];
  zeroCross: boolean;
  window: number;
  maxHarmonics: number;
  sliceMs: number;
  normalize: boolean;
  target: DialogTarget;
}

/** The pitch used when none was entered or detected. */
export const fallbackPitch = 110;

export interface SampleAnalysis {
  selection: Selection;
  detectedPitch: number | undefined;
  /** The pitch used: the user's, else the detected one, else 110 Hz. */
  pitch: number;
  /** Snapshots along the timeline (0 for the methods without snapshots). */
  snapshots: number;
  /** Snapshot positions as fractions of the recording. */
  markers: number[];
  /** The snapshot (time index) of each cell of the layout; empty without snapshots. */
  cellTimes: number[];
  result: DialogResult;
}

/** The settings a recording opens with; the method depends on whether a pitch is heard in the audible range. */
export function initialSampleSettings(source: SampleSource, parts: readonly SoundPart[], tableFrameSize: number): SampleSettings {
  const range = audibleRange(parts, source.samples.length, source.sampleRate);
  const selection = selectRange(source.samples, source.sampleRate, parts, range, true);
  const length = source.samples.length;
  // The pitch matters only past the first two rules; long recordings are not searched needlessly.
  const needsPitch = initialMethod(length, true) !== initialMethod(length, false);
  const pitched = needsPitch && detectPitch(selection.samples, source.sampleRate) !== undefined;
  return {
    range,
    skipGaps: true,
    method: initialMethod(length, pitched),
    fileFrameSize: guessFrameSize(length) ?? 2048,
    frameSize: tableFrameSize,
    userPitch: null,
    dims: 1,
    axes: [
      { role: 'time', count: 64 },
      { role: 'time', count: 8 },
      { role: 'method', count: 2 },
    ],
    darkest: 0.6,
    mostDrive: 0.6,
    methodAxis: ['cycles', 'spectral'],
    zeroCross: true,
    window: 4096,
    maxHarmonics: 256,
    sliceMs: 20,
    normalize: true,
    target: 'replace',
  };
}

/** The axes as they take effect: the Method axis has one step per ticked method. */
export function effectiveAxes(settings: Pick<SampleSettings, 'axes' | 'methodAxis'>): Axis[] {
  return withFixedCounts(settings.axes, sampleRolesFor(settings.methodAxis.length));
}

/** The snapshot methods whose settings matter: the chosen one, or the ticked ones of an active Method axis. */
export function methodsInUse(settings: SampleSettings): SampleMethodId[] {
  if (!isSnapshotMethod(settings.method)) return [settings.method];
  const methodAxis = settings.axes.slice(0, settings.dims).some((axis) => axis.role === 'method');
  return methodAxis ? snapshotMethods.filter((m) => settings.methodAxis.includes(m)) : [settings.method];
}

/** Where snapshot k of T lands in the recording, as fractions of its length. */
export function snapshotMarkers(selection: Selection, recordingLength: number, count: number): number[] {
  const length = selection.samples.length;
  if (count < 1 || recordingLength === 0) return [];
  if (count === 1) return [joinedToSourceIndex(length / 2, selection.parts) / recordingLength];
  return Array.from(
    { length: count },
    (_, k) => joinedToSourceIndex(Math.min(length - 1, (length * k) / (count - 1)), selection.parts) / recordingLength,
  );
}

const methodFramesCacheSize = 6;

/** A whole number within [lo, hi]; `fallback` for an empty or unreadable entry. */
function wholeIn(value: number, lo: number, hi: number, fallback: number): number {
  return Number.isFinite(value) ? Math.min(hi, Math.max(lo, Math.round(value))) : fallback;
}

export class SampleAnalyzer {
  readonly source: SampleSource;
  readonly parts: readonly SoundPart[];
  #selectionKey = '';
  #selection: Selection | null = null;
  #detected: number | undefined;
  #framesCache = new Map<string, Frame[]>();

  constructor(source: SampleSource, parts: readonly SoundPart[]) {
    this.source = source;
    this.parts = parts;
  }

  #select(settings: SampleSettings): Selection {
    const { samples, sampleRate } = this.source;
    const key = `${settings.range.a}:${settings.range.b}:${settings.skipGaps}`;
    if (this.#selection === null || key !== this.#selectionKey) {
      this.#selection = selectRange(samples, sampleRate, this.parts, settings.range, settings.skipGaps);
      this.#detected = detectPitch(this.#selection.samples, sampleRate);
      this.#selectionKey = key;
      this.#framesCache.clear();
    }
    return this.#selection;
  }

  /** A method's frames for this selection, computed once per distinct input. */
  #methodFrames(method: SnapshotMethodId, input: SnapshotInput, count: number): Frame[] {
    const own =
      method === 'cycles'
        ? [input.pitch, input.zeroCross]
        : method === 'spectral'
          ? [input.pitch, input.window, input.maxHarmonics]
          : [input.sliceMs];
    const key = [method, count, input.frameSize, ...own].join(':');
    let frames = this.#framesCache.get(key);
    if (frames === undefined) {
      frames = methodFrames(method, input, count);
      if (this.#framesCache.size >= methodFramesCacheSize) this.#framesCache.delete(this.#framesCache.keys().next().value!);
      this.#framesCache.set(key, frames);
    }
    return frames;
  }

  analyze(settings: SampleSettings): SampleAnalysis {
    return finishSteps(this.analyzeSteps(settings));
  }

  /** `analyze` in steps (the selection and its pitch, each method, then each frame), for work spread over animation frames. */
  *analyzeSteps(settings: SampleSettings): Generator<void, SampleAnalysis, undefined> {
    const selection = this.#select(settings);
    const detectedPitch = this.#detected;
    const pitch = settings.userPitch !== null && settings.userPitch !== 0 ? settings.userPitch : (detectedPitch ?? fallbackPitch);
    const axes = effectiveAxes(settings);
    const snapshot = isSnapshotMethod(settings.method);
    const snapshots = snapshot ? roleCount(settings.dims, axes, 'time') : 0;
    const laidOut = snapshot && layoutSize(settings.dims, axes) <= maxLayoutFrames;
    const markers = laidOut ? snapshotMarkers(selection, this.source.samples.length, snapshots) : [];
    const cellTimes = laidOut ? axesCoordinates(settings.dims, axes, ['time']).map((cell) => cell.time.i) : [];
    yield;
    const result = yield* guardedSteps(() => this.#resultSteps(settings, selection, pitch, axes));
    return { selection, detectedPitch, pitch, snapshots, markers, cellTimes, result };
  }

  *#resultSteps(settings: SampleSettings, selection: Selection, pitch: number, axes: Axis[]): Generator<void, DialogResult, undefined> {
    const { method, frameSize, normalize } = settings;
    if (isSnapshotMethod(method)) {
      const input: SnapshotInput = {
        samples: selection.samples,
        rate: this.source.sampleRate,
        pitch,
        frameSize,
        zeroCross: settings.zeroCross,
        window: settings.window,
        // Number fields may hold anything while typed in: the ranges they offer.
        maxHarmonics: wholeIn(settings.maxHarmonics, 1, 1023, 256),
        sliceMs: wholeIn(settings.sliceMs, 1, 500, 20),
      };
      return yield* sampleFrameSteps(
        {
          method,
          dims: settings.dims,
          axes,
          methodAxis: settings.methodAxis,
          darkest: settings.darkest,
          mostDrive: settings.mostDrive,
          normalize,
        },
        (m, count) => this.#methodFrames(m, input, count),
      );
    }
    if (method === 'single') return singleCycleFrames(selection.samples, frameSize, normalize);
    if (method === 'frames') {
      const parts = settings.skipGaps ? this.parts : null;
      return fileFrames(this.source.samples, settings.fileFrameSize, frameSize, selection.start, selection.end, parts, normalize);
    }
    return failedResult(`Unknown method “${String(method)}”.`);
  }
}
