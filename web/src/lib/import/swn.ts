// Sphere files of the 4ms SWN: 27 waves of 512 samples, each written once or
// repeated eight times back to back.
import type { Frame } from '$lib/table/frames';
import { plural } from '$lib/text/plural';

export const swnSphere = {
  side: 3,
  waves: 27,
  waveLength: 512,
  repeats: 8,
  sampleRate: 44100,
} as const;

const onceLength = swnSphere.waves * swnSphere.waveLength; // 13,824
const repeatedLength = onceLength * swnSphere.repeats; // 110,592
const waveStride = swnSphere.waveLength * swnSphere.repeats; // 4,096
const maxDifferenceRatio = 0.0001;

/** The 27 waves of a sphere file, or undefined when the samples are not one. */
export function detectSwnSphere(samples: Float32Array): Frame[] | undefined {
  const { waves, waveLength, repeats } = swnSphere;
  if (samples.length === onceLength) {
    return Array.from({ length: waves }, (_, a) => samples.slice(a * waveLength, (a + 1) * waveLength));
  }
  if (samples.length !== repeatedLength) return undefined;
  let difference = 0;
  let energy = 0;
  const first: Frame[] = [];
  for (let a = 0; a < waves; a++) {
    const start = a * waveStride;
    for (let n = 1; n < repeats; n++) {
      const at = start + n * waveLength;
      for (let j = 0; j < waveLength; j++) {
        const reference = samples[start + j];
        const d = samples[at + j] - reference;
        difference += d * d;
        energy += reference * reference;
      }
    }
    first.push(samples.slice(start, start + waveLength));
  }
  return energy > 0 && difference / energy < maxDifferenceRatio ? first : undefined;
}

/** Writes 27 waves of 512 samples as a sphere file's samples, each repeated eight times. */
export function buildSwnSphere(frames: readonly Frame[]): Float32Array {
  const { waves, waveLength, repeats } = swnSphere;
  if (frames.length !== waves || frames.some((frame) => frame.length !== waveLength)) {
    throw new Error(`A sphere needs ${plural(waves, 'wave')} of ${plural(waveLength, 'sample')}.`);
  }
  const out = new Float32Array(repeatedLength);
  frames.forEach((frame, n) => {
    for (let r = 0; r < repeats; r++) out.set(frame, n * waveStride + r * waveLength);
  });
  return out;
}
