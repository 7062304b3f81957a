// Theme colours of the midnight scheme as the views read them, for scene tests and benchmarks.
import type { GridPalette } from '$lib/views/gridScene';
import type { Palette3d } from '$lib/views/scene3d';

export const palette3d: Palette3d = {
  trace: [150, 200, 190],
  accent: [94, 240, 192],
  accent2: [255, 180, 84],
  heatPos: [94, 240, 192],
  heatNeg: [255, 180, 84],
  heatZero: [16, 18, 22],
  textFaint: '#5b6270',
  axisX: '#ff6b6b',
  axisY: '#5ef0c0',
  axisZ: '#6aa8ff',
};

export const gridPalette: GridPalette = {
  panel2: '#1b1f26',
  accent: '#5ef0c0',
  accentRgb: '94, 240, 192',
  accent2: '#ffb454',
  accent2Rgb: '255, 180, 84',
  textDim: '#8b93a1',
  textFaint: '#5b6270',
  bg: '#0e1013',
  axisX: '#ff6b6b',
  axisY: '#5ef0c0',
};
