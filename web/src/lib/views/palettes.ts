// The views' colours read from the current theme. Reading them inside an effect makes
// the effect run again when the theme changes.
import { cssRgb, cssVar } from '$lib/canvas';
import { axisColours } from '$lib/synth/vocab';
import type { GridPalette } from './gridScene';
import type { Palette3d } from './scene3d';

export function palette3d(): Palette3d {
  return {
    trace: cssRgb('--trace-rgb'),
    accent: cssRgb('--accent'),
    accent2: cssRgb('--accent-2'),
    heatPos: cssRgb('--heat-pos'),
    heatNeg: cssRgb('--heat-neg'),
    heatZero: cssRgb('--heat-zero'),
    textFaint: cssVar('--text-faint'),
    axisX: axisColours.x,
    axisY: axisColours.y,
    axisZ: axisColours.z,
  };
}

export function gridPalette(): GridPalette {
  return {
    panel2: cssVar('--panel-2'),
    accent: cssVar('--accent'),
    accentRgb: cssVar('--accent-rgb'),
    accent2: cssVar('--accent-2'),
    accent2Rgb: cssVar('--accent-2-rgb'),
    textDim: cssVar('--text-dim'),
    textFaint: cssVar('--text-faint'),
    bg: cssVar('--bg'),
    axisX: axisColours.x,
    axisY: axisColours.y,
  };
}
