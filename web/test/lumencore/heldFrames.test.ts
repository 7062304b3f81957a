// Frames held in the module's memory: the same results as the one-frame operations.
import { beforeAll, describe, expect, it } from 'vitest';
import { applyAttr, holdFrames, init } from '$lib/lumencore';
import { sameBits } from './helpers';

beforeAll(async () => {
  await init();
});

const frames = Array.from({ length: 5 }, (_, f) =>
  Float32Array.from(
    { length: 256 },
    (_, i) => Math.sin((2 * Math.PI * (1 + f) * i) / 256) + 0.3 * Math.cos((2 * Math.PI * 7 * i) / 256) + 0.05 * f,
  ),
);

describe('holdFrames', () => {
  it.each(Array.from({ length: 16 }, (_, i) => i))('attribute %i gives applyAttr’s results bit for bit', (attribute) => {
    const held = holdFrames(frames);
    try {
      for (const amount of [-1, -0.37, 0, 0.5, 1]) {
        const runs = [...held.applyAttr(0, 2, attribute, amount), ...held.applyAttr(2, 3, attribute, amount)];
        runs.forEach((result, i) => expect(sameBits(result, applyAttr(frames[i], attribute, amount))).toBe(true));
      }
    } finally {
      held.free();
    }
  });

  it('hands out arrays of the caller’s own, untouched by later calls', () => {
    const held = holdFrames(frames);
    const first = held.applyAttr(1, 1, 10, 0.6)[0];
    const copy = first.slice();
    held.applyAttr(0, 5, 13, -0.8);
    expect(sameBits(first, copy)).toBe(true);
    expect(held.count).toBe(5);
    expect(held.frameSize).toBe(256);
    held.free();
    held.free();
    expect(() => held.applyAttr(0, 1, 10, 0.5)).toThrow('HeldFrames was used after free()');
  });

  it('refuses an unknown attribute, frames out of range and frames of different lengths', () => {
    const held = holdFrames(frames);
    expect(() => held.applyAttr(0, 1, 16, 0.5)).toThrow(new Error('unknown attribute'));
    expect(() => held.applyAttr(4, 2, 10, 0.5)).toThrow(new Error('frames out of range'));
    held.free();
    expect(() => holdFrames([frames[0], frames[1].subarray(1)])).toThrow(new Error('frames must share a length'));
    expect(() => holdFrames([])).toThrow(new Error('invalid argument: frame size must be > 0'));
  });
});
