// The methods a recording opens with, the frame-size guess and the pitch search.
import { beforeAll, describe, expect, it } from 'vitest';
import { detectPeriod, init } from '$lib/lumencore';
import { initialSampleSettings } from '$lib/sample/analysis';
import { detectPitch, guessFrameSize, initialMethod, windowLabel } from '$lib/sample/methods';
import { findSoundParts } from '$lib/sample/soundParts';
import { noise, rate, saw } from './signals';

beforeAll(async () => {
  await init();
});

function opening(samples: Float32Array) {
  const source = { name: 'rec', sampleRate: rate, samples };
  return initialSampleSettings(source, findSoundParts(samples, rate), 2048);
}

describe('the method a recording opens with', () => {
  it.each([
    ['4,096 samples', 'single', () => saw(4096, 110), 2048],
    ['8,192 samples', 'single', () => saw(8192, 110), 2048],
    ['65,536 samples (32 × 2048)', 'frames', () => saw(65536, 110), 2048],
    ['1,048,576 samples (256 × 4096)', 'frames', () => saw(1048576, 110), 4096],
    ['600,000 pitched samples', 'cycles', () => saw(600000, 110), 2048],
    ['600,000 samples of noise', 'spectral', () => noise(600000), 2048],
  ])('%s opens with %s', (_, method, make, fileFrameSize) => {
    const settings = opening(make());
    expect(settings.method).toBe(method);
    expect(settings.fileFrameSize).toBe(fileFrameSize);
  });

  it('opens with the table’s frame size, one row of 64 and the whole audible range', () => {
    const settings = opening(saw(20000, 220));
    expect(settings.frameSize).toBe(2048);
    expect(settings.dims).toBe(1);
    expect(settings.axes).toEqual([
      { role: 'time', count: 64 },
      { role: 'time', count: 8 },
      { role: 'method', count: 2 },
    ]);
    expect(settings.range).toEqual({ a: 0, b: 1 });
  });

  it('the guess tries 2048, 1024, 512, 256, then 4096, at most 256 frames', () => {
    expect([32 * 2048, 255 * 1024, 255 * 512, 255 * 256, 256 * 4096, 257 * 4096, 600000].map(guessFrameSize)).toEqual([
      2048,
      1024,
      512,
      256,
      4096,
      undefined,
      undefined,
    ]);
    expect(initialMethod(8193, false)).toBe('spectral');
  });
});

describe('detectPitch', () => {
  it.each([55, 110, 440, 1500])('finds %i Hz, reading only the middle of a long recording', (hz) => {
    const samples = saw(400000, hz);
    const pitch = detectPitch(samples, rate);
    expect(Math.abs(pitch! - hz) / hz).toBeLessThan(0.005);
    // The same answer as a search over the whole recording.
    expect(pitch).toBe(Math.round((rate / detectPeriod(samples, rate, 20, 2000)!) * 100) / 100);
  });

  it('none in noise or silence', () => {
    expect(detectPitch(noise(100000), rate)).toBeUndefined();
    expect(detectPitch(new Float32Array(100000), rate)).toBeUndefined();
    expect(detectPitch(new Float32Array(10), rate)).toBeUndefined();
  });

  it('labels analysis windows with their length at the recording’s rate', () => {
    expect(windowLabel(4096, 44100)).toBe('4096 (93 ms)');
    expect(windowLabel(16384, 48000)).toBe('16384 (341 ms)');
  });
});
