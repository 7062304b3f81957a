// The library's heavier operations in the WebAssembly module (the same calls
// run natively in bench/lumencore_ops_bench.cpp).
import { bench, describe } from 'vitest';
import { applyAttr, detectPeriod, init, mipmaps, propagate } from '$lib/lumencore';

await init();

const richFrame = Float32Array.from({ length: 2048 }, (_, i) => {
  const x = (2 * Math.PI * i) / 2048;
  return 0.6 * Math.sin(x) + 0.3 * Math.sin(3 * x + 0.4) + 0.1 * Math.cos(7 * x);
});
const oneSecond = Float32Array.from({ length: 44100 }, (_, i) => Math.sin((2 * Math.PI * 441 * i) / 44100));

describe('wavetable library (WebAssembly)', () => {
  bench('mipmaps 2048 x 11 levels', () => {
    mipmaps(richFrame, 11);
  });
  bench('applyAttr low-pass (spectral) on 2048 samples', () => {
    applyAttr(richFrame, 10, 0.6);
  });
  bench('applyAttr fold (8x oversampled) on 2048 samples', () => {
    applyAttr(richFrame, 4, 0.6);
  });
  bench('detectPeriod on 1 s at 44.1 kHz, minHz 20', () => {
    detectPeriod(oneSecond, 44100, 20, 2000);
  });
  bench('propagate 8 x 8 x 4 of 2048 samples', () => {
    propagate(richFrame, 8, 8, 4, 0, 0.8, 7, 0.5, 4, 0.7, true, true, 0);
  });
});
