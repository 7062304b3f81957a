// The Sample and Image dialogs' recomputation: what runs once per animation
// frame while a slider moves. Targets: default cycle extraction to 64 × 2048
// within 20 ms; image import with defaults to 64 × 2048 within 8 ms.
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import { imageToFrames } from '$lib/image/frames';
import { imageSettings } from '$lib/image/settings';
import { initialSampleSettings, SampleAnalyzer } from '$lib/sample/analysis';
import { findSoundParts } from '$lib/sample/soundParts';

await init();

const rate = 44100;
// Ten seconds of a sawtooth at 220 Hz.
const samples = new Float32Array(10 * rate);
for (let h = 1; h <= 20; h++) {
  const w = (2 * Math.PI * 220 * h) / rate;
  for (let i = 0; i < samples.length; i++) samples[i] += (0.5 * Math.sin(w * i)) / h;
}
const source = { name: 'Saw', sampleRate: rate, samples };
const parts = findSoundParts(samples, rate);
const settings = initialSampleSettings(source, parts, 2048);
if (settings.method !== 'cycles') throw new Error(`expected the cycles method, got ${settings.method}`);

// A picture's brightness: 64 lines of 2048 values.
const luma = Float32Array.from({ length: 64 * 2048 }, (_, i) => 0.5 + 0.5 * Math.sin(i * 0.013) * Math.cos((i >> 11) * 0.4));
const image = imageSettings();

describe('sample dialog', () => {
  bench('default cycle extraction to 64 × 2048 (new selection)', () => {
    // A fresh analyzer: the selection is joined, its pitch found and the cycles extracted anew.
    const result = new SampleAnalyzer(source, parts).analyze(settings).result;
    if (result.frames.length !== 64) throw new Error(result.error ?? 'wrong frame count');
  });

  const analyzer = new SampleAnalyzer(source, parts);
  let flip = false;
  bench('default cycle extraction to 64 × 2048 (treatment change, same selection)', () => {
    flip = !flip;
    analyzer.analyze({ ...settings, normalize: flip });
  });

  bench('silence scan of 10 s', () => {
    findSoundParts(samples, rate);
  });
});

describe('image import', () => {
  bench('image import with defaults to 64 × 2048', () => {
    const result = imageToFrames(luma, image);
    if (result.frames.length !== 64) throw new Error('wrong frame count');
  });
});
