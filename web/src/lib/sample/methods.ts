// The ways a recording becomes frames, the roles its layout axes can take, and
// the choices the Sample dialog opens with.
import { detectPeriod } from '$lib/lumencore';
import type { AxisRole } from './axes';

export type SampleMethodId = 'cycles' | 'spectral' | 'slices' | 'single' | 'frames';
export type SnapshotMethodId = 'cycles' | 'spectral' | 'slices';

export interface SampleMethod {
  id: SampleMethodId;
  name: string;
  blurb: string;
}

export const sampleMethods: readonly SampleMethod[] = [
  { id: 'cycles', name: 'Pitched cycles', blurb: 'Grab single cycles of a pitched sound.' },
  { id: 'spectral', name: 'Spectral', blurb: 'Rebuild each snapshot’s spectrum as harmonics. Any sound.' },
  { id: 'slices', name: 'Raw slices', blurb: 'Short grains straight from the audio, looped.' },
  { id: 'single', name: 'Single cycle', blurb: 'The selection is one waveform (e.g. AKWF).' },
  { id: 'frames', name: 'Wavetable WAV', blurb: 'Back-to-back frames of a fixed size.' },
];

/** The methods that take snapshots across the selection, in the Method axis's order. */
export const snapshotMethods: readonly SnapshotMethodId[] = ['cycles', 'spectral', 'slices'];

export function isSnapshotMethod(method: SampleMethodId): method is SnapshotMethodId {
  return (snapshotMethods as readonly string[]).includes(method);
}

export function methodName(id: SampleMethodId): string {
  return sampleMethods.find((m) => m.id === id)?.name ?? id;
}

export type SampleRoleId = 'time' | 'method' | 'brightness' | 'drive';

/** The roles of the Sample dialog's axes; the Method axis takes one step per ticked method. */
export function sampleRolesFor(tickedMethods: number): AxisRole[] {
  return [
    { id: 'time', label: 'Time', hint: 'Position in the sample. Several Time axes share one timeline, row by row.' },
    {
      id: 'method',
      label: 'Method',
      hint: 'A different conversion method at each step',
      fixedCount: Math.max(1, tickedMethods),
    },
    { id: 'brightness', label: 'Brightness', hint: 'Progressively low-passed: full brightness to dark' },
    { id: 'drive', label: 'Drive', hint: 'Progressively saturated: clean to driven' },
  ];
}

/** The roles with the Method axis's initial two ticked methods. */
export const sampleRoles: readonly AxisRole[] = sampleRolesFor(2);

/** Recordings up to this length open as one cycle. */
export const singleCycleOpenLimit = 8192;

/** The single-cycle method takes at most this many selected samples. */
export const maxSingleCycleSamples = 65536;

/** Frame sizes offered for a file of back-to-back frames; 600 is a common odd size. */
export const fileFrameSizes: readonly number[] = [256, 512, 1024, 2048, 4096, 600];

const guessOrder = [2048, 1024, 512, 256, 4096];

/** The first common frame size that divides the recording into at most 256 frames. */
export function guessFrameSize(length: number): number | undefined {
  return guessOrder.find((size) => length % size === 0 && length / size <= 256);
}

/** The method a recording of `length` samples opens with. */
export function initialMethod(length: number, pitchDetected: boolean): SampleMethodId {
  if (length <= singleCycleOpenLimit) return 'single';
  if (guessFrameSize(length) !== undefined) return 'frames';
  return pitchDetected ? 'cycles' : 'spectral';
}

const lowestHz = 20;
const highestHz = 2000;

/**
 * The pitch of a selection in Hz, rounded to 2 decimals, or undefined. The
 * period search reads only a window in the middle of the audio, so only that
 * window (plus the one sample of slack the centring keeps) is handed to the
 * library: long recordings are not copied whole for every new range.
 */
export function detectPitch(audio: Float32Array, rate: number): number | undefined {
  const maxLag = Math.ceil(rate / lowestHz);
  const window = Math.max(2048, 3 * maxLag);
  const needed = window + maxLag + 2;
  let input = audio;
  if (Number.isFinite(needed) && audio.length > needed) {
    const start = Math.floor((audio.length - (window + maxLag)) / 2);
    input = audio.subarray(start - 1, start - 1 + needed);
  }
  const period = detectPeriod(input, rate, lowestHz, highestHz);
  if (period === undefined || !(period > 0)) return undefined;
  return Math.round((rate / period) * 100) / 100;
}

/** The analysis windows offered for spectral snapshots. */
export const analysisWindows: readonly number[] = [1024, 2048, 4096, 8192, 16384];

/** "4096 (93 ms)": a window with its length at the recording's rate. */
export function windowLabel(size: number, rate: number): string {
  return `${size} (${Math.round((size / rate) * 1000)} ms)`;
}
