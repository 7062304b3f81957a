// Test recordings made from formulas.

export const rate = 44100;

/** A sine of `hz` at `amplitude`, `length` samples long. */
export function sine(length: number, hz: number, amplitude = 1, sampleRate = rate): Float32Array {
  return Float32Array.from({ length }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / sampleRate));
}

/** A band-limited sawtooth (20 harmonics) of `hz`. */
export function saw(length: number, hz: number, amplitude = 0.5, sampleRate = rate): Float32Array {
  const out = new Float32Array(length);
  for (let h = 1; h <= 20; h++) {
    const w = (2 * Math.PI * hz * h) / sampleRate;
    for (let i = 0; i < length; i++) out[i] += (amplitude * Math.sin(w * i)) / h;
  }
  return out;
}

/** Repeatable white noise in −a..a. */
export function noise(length: number, amplitude = 0.5, seed = 1): Float32Array {
  let s = seed >>> 0;
  return Float32Array.from({ length }, () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return (s / 2 ** 32 - 0.5) * 2 * amplitude;
  });
}

export function peakOf(frame: Float32Array): number {
  return frame.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
}

/** Samples of `source` placed after `leadSeconds` of silence. */
export function afterSilence(source: Float32Array, leadSeconds: number, sampleRate = rate): Float32Array {
  const out = new Float32Array(Math.round(leadSeconds * sampleRate) + source.length);
  out.set(source, out.length - source.length);
  return out;
}
