// Tables and settings for the oscillator tests.

import type { Route, SynthSettings } from '$lib/synth/types';

/** A small deterministic random source (mulberry32). */
export function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * A frame rich in harmonics (amplitude 1/k up to a quarter of the frame size)
 * with random phases, so that every mip level differs and no note starts on
 * an exact zero.
 */
export function richFrame(size: number, seed: number): Float32Array {
  const next = random(seed);
  const top = Math.max(1, Math.floor(size / 4));
  const phases = Array.from({ length: top }, () => next() * 2 * Math.PI);
  const tilt = 0.6 + next();
  const frame = new Float32Array(size);
  for (let i = 0; i < size; i++) {
    let v = 0.1;
    for (let k = 1; k <= top; k++) v += Math.sin((2 * Math.PI * k * i) / size + phases[k - 1]) / k ** tilt;
    frame[i] = v * 0.4;
  }
  return frame;
}

export function richTable(count: number, size: number, seed: number): Float32Array[] {
  return Array.from({ length: count }, (_, i) => richFrame(size, seed * 1000 + i));
}

export const zeroRoute = (): Route => ({ x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0 });

/** The default settings record (the page's and the engine's defaults). */
export function defaultSettings(): SynthSettings {
  return {
    adsr: { a: 0.005, d: 0.2, s: 0.8, r: 0.25 },
    adsr2: { a: 0.3, d: 0.8, s: 0.3, r: 0.6 },
    lfos: [
      { rate: 0.5, shape: 'sine' },
      { rate: 2, shape: 'triangle' },
      { rate: 0.1, shape: 'sine' },
    ],
    mod: {
      lfo: [zeroRoute(), zeroRoute(), zeroRoute()],
      env: { ...zeroRoute(), amp: 1 },
      env2: zeroRoute(),
      vel: zeroRoute(),
      wheel: zeroRoute(),
      pressure: zeroRoute(),
      key: zeroRoute(),
      cc: [zeroRoute(), zeroRoute(), zeroRoute()],
    },
    filter: { type: 'off', cutoff: 2000, resonance: 0.2 },
    tempo: 120,
    cc: [16, 17, 18],
  };
}

/** The defaults changed by `edit`. */
export function settingsWith(edit: (s: SynthSettings) => void): SynthSettings {
  const s = defaultSettings();
  edit(s);
  return s;
}
