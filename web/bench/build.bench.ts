// Build tools: every 64-frame preset at 2048 samples, the classic morph, a full
// 1024-frame build and an effect drag step over 64 frames.
import { bench, describe } from 'vitest';
import { classicMorph } from '$lib/build/classicMorph';
import { computeBuild } from '$lib/build/result';
import { buildPresets, buildCount, presetSettings } from '$lib/build/settings';
import { makeShape } from '$lib/build/shapes';
import { applyAttr, init } from '$lib/lumencore';

await init();

const seed = makeShape('saw', 2048);
const request = (name: string) => {
  const preset = buildPresets.find((p) => p.name === name)!;
  return { settings: presetSettings(preset), classic: preset.classic === true, classicCount: 64, seedFrame: seed, frameSize: 2048 };
};

describe('64-frame presets at 2048 samples', () => {
  for (const preset of buildPresets.filter((p) => p.classic || buildCount(presetSettings(p)) === 64)) {
    bench(preset.name, () => {
      const outcome = computeBuild(request(preset.name));
      if (outcome.error !== null) throw new Error(outcome.error);
    });
  }
});

describe('classic morph', () => {
  bench('classicMorph(2048, 64)', () => {
    classicMorph(2048, 64);
  });
});

describe('large builds', () => {
  bench('Tone cube (256 frames) at 2048', () => {
    computeBuild(request('Tone cube'));
  });
  bench('32 × 32 fold × drive (1024 frames) at 2048', () => {
    const r = request('Fold × drive');
    computeBuild({ ...r, settings: { ...r.settings, cols: 32, rows: 32 } });
  });
});

describe('inspector effect', () => {
  const frames = Array.from({ length: 64 }, () => makeShape('saw', 2048));
  bench('low-pass over 64 frames of 2048', () => {
    for (const f of frames) applyAttr(f, 10, 0.5);
  });
});
