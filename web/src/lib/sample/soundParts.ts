// Finding the audible stretches of a recording and joining them, so that
// snapshots land only on sound.

/** One non-silent stretch: sample indices, end excluded. */
export interface SoundPart {
  start: number;
  end: number;
}

/** A range of the recording as fractions 0..1. */
export interface SampleRange {
  a: number;
  b: number;
}

/**
 * The audible parts: windows of `windowMs` whose level (RMS) reaches `thresholdDb`
 * below the loudest window; up to `gapMs` of quiet windows inside a part are bridged.
 */
export function findSoundParts(samples: Float32Array, rate: number, thresholdDb = -45, windowMs = 10, gapMs = 40): SoundPart[] {
  const length = samples.length;
  const w = Math.max(16, Math.round((rate * windowMs) / 1000));
  const windows = Math.ceil(length / w);
  const levels = new Float64Array(windows);
  let loudest = 0;
  for (let k = 0; k < windows; k++) {
    const from = k * w;
    const to = Math.min(length, from + w);
    let sum = 0;
    for (let i = from; i < to; i++) sum += samples[i] * samples[i];
    const level = Math.sqrt(sum / (to - from));
    levels[k] = level;
    if (level > loudest) loudest = level;
  }
  if (!(loudest > 0.000001)) return [];
  const threshold = loudest * 10 ** (thresholdDb / 20);
  const allowance = Math.ceil(gapMs / windowMs);
  const parts: SoundPart[] = [];
  let k = 0;
  while (k < windows) {
    if (levels[k] < threshold) {
      k += 1;
      continue;
    }
    const first = k;
    let last = k;
    let quiet = 0;
    for (let j = k + 1; j < windows; j++) {
      if (levels[j] >= threshold) {
        last = j;
        quiet = 0;
      } else if (++quiet > allowance) {
        break;
      }
    }
    parts.push({ start: first * w, end: Math.min(length, (last + 1) * w) });
    k = last + 1;
  }
  return parts;
}

/** The parts cut to [from, to), empty ones dropped. */
export function cutParts(parts: readonly SoundPart[], from: number, to: number): SoundPart[] {
  const cut: SoundPart[] = [];
  for (const part of parts) {
    const start = Math.max(part.start, from);
    const end = Math.min(part.end, to);
    if (end > start) cut.push({ start, end });
  }
  return cut;
}

/**
 * The parts inside [from, to) copied back to back. When more than one part
 * remains, each gets a linear fade of up to `fade` samples at both ends.
 */
export function joinSoundParts(
  samples: Float32Array,
  parts: readonly SoundPart[],
  from: number,
  to: number,
  fade = 64,
): { samples: Float32Array; parts: SoundPart[] } {
  const cut = cutParts(parts, from, to);
  const out = new Float32Array(cut.reduce((n, p) => n + p.end - p.start, 0));
  let at = 0;
  for (const part of cut) {
    const length = part.end - part.start;
    out.set(samples.subarray(part.start, part.end), at);
    if (cut.length > 1) {
      const e = Math.min(fade, Math.floor(length / 2));
      for (let t = 0; t < e; t++) {
        const gain = t / e;
        out[at + t] *= gain;
        out[at + length - 1 - t] *= gain;
      }
    }
    at += length;
  }
  return { samples: out, parts: cut };
}

/** Maps an index into the joined samples back to the recording. */
export function joinedToSourceIndex(index: number, parts: readonly SoundPart[]): number {
  if (parts.length === 0) return index;
  let total = 0;
  for (const part of parts) {
    const length = part.end - part.start;
    if (index < total + length) return part.start + (index - total);
    total += length;
  }
  return parts[parts.length - 1].end;
}

/** The range from 5 ms before the first part to 5 ms after the last (the whole recording without parts). */
export function audibleRange(parts: readonly SoundPart[], length: number, rate: number): SampleRange {
  if (parts.length === 0 || length === 0) return { a: 0, b: 1 };
  const margin = Math.round(rate * 0.005);
  return {
    a: Math.max(0, parts[0].start - margin) / length,
    b: Math.min(length, parts[parts.length - 1].end + margin) / length,
  };
}

/** The samples a range covers: start and end indices, the end at least one past the start. */
export function rangeIndices(range: SampleRange, length: number): { start: number; end: number } {
  const start = Math.min(Math.max(0, Math.floor(range.a * length)), Math.max(0, length - 1));
  const end = Math.min(length, Math.max(start + 1, Math.ceil(range.b * length)));
  return { start, end };
}

/** The audio a range gives: its samples, the recording's stretches they come from, and the time left out. */
export interface Selection {
  start: number;
  end: number;
  samples: Float32Array;
  parts: SoundPart[];
  skippedSeconds: number;
}

/**
 * The selection of a range. With `skipGaps` and some parts, the parts inside the
 * range joined; otherwise (or when no part lies inside) the range itself.
 */
export function selectRange(
  samples: Float32Array,
  rate: number,
  parts: readonly SoundPart[],
  range: SampleRange,
  skipGaps: boolean,
): Selection {
  const { start, end } = rangeIndices(range, samples.length);
  let chosen = { samples: samples.subarray(start, end), parts: [{ start, end }] };
  if (skipGaps && parts.length > 0) {
    const joined = joinSoundParts(samples, parts, start, end);
    if (joined.samples.length > 0) chosen = joined;
  }
  return { start, end, ...chosen, skippedSeconds: (end - start - chosen.samples.length) / rate };
}
