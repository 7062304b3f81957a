// Scene building of the 3-D and grid views at 1180 × 760 (the part of a redraw that
// runs in script; bench/views-chromium.mjs times whole redraws in Chromium).
import { bench, describe } from 'vitest';
import { tablePeak } from '$lib/views/peaks';
import { buildScene3d } from '$lib/views/scene3d';
import { buildGridScene } from '$lib/views/gridScene';
import { morphFrames } from './views/tables';
import { gridPalette, palette3d } from '../test/support/palettes';

const palette = palette3d;

const row = morphFrames(64);
const cube = morphFrames(512);
const long = morphFrames(1024, 256);
let turn = 0;
const angle = () => ({ yaw: 0.38 + (turn++ % 100) * 0.003, pitch: 0.55 });
const scene = (frames: Float32Array[], cols: number, layers = 1, levelColors = false) =>
  buildScene3d({
    frames,
    cols,
    layers,
    selected: 3,
    angle: angle(),
    width: 1180,
    height: 760,
    levelColors,
    palette,
    peak: tablePeak(frames),
  });

describe('3-D scene', () => {
  bench('row of 64 frames of 2048', () => void scene(row, 64));
  bench('row of 64 frames with level colours', () => void scene(row, 64, 1, true));
  bench('row of 1024 frames (72 drawn)', () => void scene(long, 1024));
  bench('grid of 8 × 8 frames of 2048', () => void scene(row, 8));
  bench('cube of 8 × 8 × 8 frames of 2048', () => void scene(cube, 8, 8));
});

describe('grid scene', () => {
  bench('8 × 8 cells', () => {
    buildGridScene({
      frames: row,
      cols: 8,
      rows: 8,
      selected: 3,
      keys: [],
      multi: new Set(),
      position: { x: 0.3, y: 0.4 },
      scanning: false,
      strips: true,
      width: 1180,
      height: 760,
      palette: gridPalette,
    });
  });
});
