// Brightness lines to frames: pixel values, loop treatments, layouts and sweeps.
import { beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { depthMapPixels } from '$lib/image/depthMap';
import { imageToFrames, lineToFrame, pixelValue } from '$lib/image/frames';
import { imageLineCount, imageSettings, lineWidth, type ImageSettings } from '$lib/image/settings';

beforeAll(async () => {
  await init();
});

/** A brightness map of `lines` lines of `width` values, line y at `level(y, x)`. */
function lumaMap(lines: number, width: number, level: (y: number, x: number) => number): Float32Array {
  const data = new Float32Array(lines * width);
  for (let y = 0; y < lines; y++) for (let x = 0; x < width; x++) data[y * width + x] = level(y, x);
  return data;
}

const spread = (frame: Float32Array) => Math.max(...frame) - Math.min(...frame);

describe('pixel values', () => {
  it.each([
    [0.5, {}, 1, 0, 0],
    [1, {}, 1, 0, 1],
    [0, { invert: true }, 1, 0, 1],
    [0.25, { gamma: 2 }, 1, 0, 2 * 0.0625 - 1],
    [0.75, {}, 2, 0, 1],
    [0.6, {}, 0.5, 0, 2 * 0.55 - 1],
    [0.5, {}, 1, 0.25, 0.5],
    [0.5, {}, 1, -0.6, -1],
  ])('%f with %o, contrast %f, brightness %f → %f', (v, overrides, contrast, brightness, expected) => {
    expect(pixelValue(v, imageSettings(overrides as Partial<ImageSettings>), contrast, brightness)).toBeCloseTo(expected, 6);
  });
});

describe('imageToFrames', () => {
  it('the rows fixture: frame 0 comes from the bottom line, level 2 × 252 / 255 − 1', () => {
    const settings = imageSettings({ normalize: false });
    const lines = imageLineCount(settings);
    expect([lines, lineWidth(settings)]).toEqual([64, 2048]);
    // Line y (top to bottom) is grey (4 × y − 0)… the bottom line is 252.
    const data = lumaMap(64, 2048, (y) => (4 * y) / 255);
    const { frames, rows, layers } = imageToFrames(data, settings);
    expect([frames.length, rows, layers]).toEqual([64, 1, 1]);
    for (const v of frames[0]) expect(v).toBeCloseTo((2 * 252) / 255 - 1, 5);
    for (const v of frames[63]) expect(v).toBeCloseTo(-1, 5);
    // Flipped, the frames are taken from the top down.
    const flipped = imageToFrames(data, imageSettings({ normalize: false, flip: true }));
    expect(flipped.frames[0][100]).toBeCloseTo(-1, 5);
  });

  it('an all-white image with normalizing on gives silence', () => {
    const { frames } = imageToFrames(new Float32Array(64 * 2048).fill(1), imageSettings());
    for (const frame of frames) expect(Math.max(...frame.map(Math.abs))).toBeLessThanOrEqual(0.001);
  });

  it('a gradient across the line becomes one full-scale ramp, crossfaded to loop', () => {
    const data = lumaMap(64, 2048, (_, x) => x / 2047);
    const { frames } = imageToFrames(data, imageSettings({ smooth: 0 }));
    const frame = frames[0];
    expect(Math.max(...frame.map(Math.abs))).toBeCloseTo(1, 5);
    expect(frame[0]).toBeCloseTo(frame[2047], 2);
    expect(frame[1024]).toBeGreaterThan(frame[512]);
    const raw = imageToFrames(data, imageSettings({ smooth: 0, seamless: 'none', normalize: false })).frames[0];
    expect([raw[0], raw[2047]]).toEqual([-1, 1]);
  });

  it('lines read through the pixel values, whatever the settings', () => {
    const line = Float32Array.from({ length: 256 }, (_, x) => ((x * 37) % 256) / 255);
    for (const overrides of [{ gamma: 2.2 }, { invert: true, gamma: 0.4 }, {}]) {
      const settings = imageSettings({ ...overrides, frameSize: 256, seamless: 'none', normalize: false });
      const frame = lineToFrame(line, settings, 1.5, 0.1, 0);
      frame.forEach((v, x) => expect(v).toBeCloseTo(pixelValue(line[x], settings, 1.5, 0.1), 6));
    }
  });

  it('mirror reads lines of half the frame size forward then back', () => {
    const settings = imageSettings({ seamless: 'mirror', smooth: 0, normalize: false });
    expect(lineWidth(settings)).toBe(1024);
    const line = Float32Array.from({ length: 1024 }, (_, x) => x / 1023);
    const frame = lineToFrame(line, settings, 1, 0, 0);
    expect(frame).toHaveLength(2048);
    for (let s = 0; s < 1024; s++) expect(frame[s]).toBe(frame[2047 - s]);
    expect(frame[0]).toBe(-1);
    expect(frame[1023]).toBe(1);
  });

  it('an image × contrast grid sweeps the contrast from 2^(−1.2) to 2^(1.2) down the rows', () => {
    const settings = imageSettings({
      dims: 2,
      axes: [
        { role: 'image', count: 16 },
        { role: 'contrast', count: 8 },
        { role: 'brightness', count: 4 },
      ],
      smooth: 0,
      seamless: 'none',
      normalize: false,
    });
    const data = lumaMap(16, 2048, (_, x) => 0.25 + (0.5 * x) / 2047); // values 0.25 … 0.75
    const result = imageToFrames(data, settings);
    expect([result.frames.length, result.cols, result.rows]).toEqual([128, 16, 8]);
    // Spread of 0.25 … 0.75 at contrast c is c × 0.5 × 2 (before clipping).
    expect(spread(result.frames[0])).toBeCloseTo(2 ** -1.2, 4);
    expect(spread(result.frames[7 * 16])).toBeCloseTo(2, 4); // 2^1.2 × 1 clips at the ends
    expect(spread(result.frames[3 * 16])).toBeCloseTo(2 ** (2 * ((3 / 7) * 2 - 1) * 0.6), 4);
    // Every row has the same 16 lines.
    expect(Array.from(result.frames[16 + 5])).not.toEqual(Array.from(result.frames[5]));
  });

  it('refuses too many frames and maps that are not ready', () => {
    const big = imageSettings({
      dims: 3,
      axes: [
        { role: 'image', count: 32 },
        { role: 'contrast', count: 32 },
        { role: 'smooth', count: 2 },
      ],
    });
    expect(() => imageToFrames(new Float32Array(32 * 2048), big)).toThrow('That makes 2048 frames; use fewer steps (at most 1024).');
    expect(() => imageToFrames(new Float32Array(10), imageSettings())).toThrow('The image is still being read.');
  });

  it('the depth map shows each line through the brightness settings as grey levels', () => {
    const map = { data: lumaMap(2, 512, (y, x) => (y === 0 ? x / 511 : 1)), lines: 2, width: 512 };
    const pixels = depthMapPixels(map, imageSettings());
    expect(pixels).toHaveLength(256 * 2 * 4);
    expect([pixels[0], pixels[255 * 4], pixels[(256 + 10) * 4], pixels[3]]).toEqual([0, Math.round((510 / 511) * 255), 255, 255]);
    expect(depthMapPixels(map, imageSettings({ invert: true }))[(256 + 10) * 4]).toBe(0);
  });
});
