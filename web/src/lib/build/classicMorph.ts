// The classic morph: sine → triangle → saw → square → pulse, spectrally
// morphed across a row, the five shapes marked as keyframes. It is the page's
// start-up table and "Empty table".
import { interpolateFrames } from '$lib/lumencore';
import { splitFrames, type Frame } from '$lib/table/frames';
import { basicShapes, makeShape } from './shapes';

export interface ClassicMorph {
  frames: Frame[];
  rows: 1;
  keys: boolean[];
}

/** The index of each of the five shapes in a morph of `count` frames. */
export function classicKeyPositions(count: number): number[] {
  return basicShapes.map((_, s) => Math.round((s * (count - 1)) / 4));
}

/** The classic morph of `count` (at least 5) frames of n samples. */
export function classicMorph(n: number, count: number): ClassicMorph {
  if (!Number.isInteger(count) || count < 5) throw new Error('The classic morph needs at least 5 frames.');
  const shapes = basicShapes.map((shape) => makeShape(shape, n));
  const at = classicKeyPositions(count);
  const frames: Frame[] = new Array<Frame>(count);
  const keys = new Array<boolean>(count).fill(false);
  at.forEach((index, s) => {
    frames[index] = shapes[s];
    keys[index] = true;
  });
  for (let s = 0; s + 1 < at.length; s++) {
    const gap = at[s + 1] - at[s] - 1;
    if (gap <= 0) continue;
    splitFrames(interpolateFrames(shapes[s], shapes[s + 1], gap, true), n).forEach((frame, g) => {
      frames[at[s] + 1 + g] = frame;
    });
  }
  return { frames, rows: 1, keys };
}

/** The start-up table's size. */
export const classicFrameSize = 2048;
export const classicFrameCount = 64;
