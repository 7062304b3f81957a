// How a picture is read as a wavetable: its settings, the roles of its layout
// axes, and the brightness map the image worker hands back.
import { roleCount, type Axis, type AxisRole, type Dims } from '$lib/sample/axes';

export type Orientation = 'rows' | 'columns';
export type Seamless = 'none' | 'fade' | 'mirror';

export interface ImageSettings {
  dims: Dims;
  axes: Axis[];
  /** How far the contrast, brightness and smoothing axes sweep (0..1). */
  sweepAmount: number;
  frameSize: number;
  orientation: Orientation;
  invert: boolean;
  /** Take frames top-down instead of bottom-up. */
  flip: boolean;
  contrast: number;
  brightness: number;
  gamma: number;
  smooth: number;
  seamless: Seamless;
  normalize: boolean;
}

export const imageDefaults: Readonly<ImageSettings> = Object.freeze({
  dims: 1,
  axes: [
    { role: 'image', count: 64 },
    { role: 'contrast', count: 8 },
    { role: 'brightness', count: 4 },
  ],
  sweepAmount: 0.6,
  frameSize: 2048,
  orientation: 'rows',
  invert: false,
  flip: false,
  contrast: 1,
  brightness: 0,
  gamma: 1,
  smooth: 0.35,
  seamless: 'fade',
  normalize: true,
});

/** A fresh copy of the defaults (the axes too), for one dialog or reader. */
export function imageSettings(overrides: Partial<ImageSettings> = {}): ImageSettings {
  return { ...imageDefaults, axes: imageDefaults.axes.map((axis) => ({ ...axis })), ...overrides };
}

export type ImageRoleId = 'image' | 'contrast' | 'brightness' | 'smooth';

export const imageRoles: readonly AxisRole[] = [
  { id: 'image', label: 'Image', hint: 'Lines of the picture. Several Image axes share them, row by row.' },
  { id: 'contrast', label: 'Contrast', hint: 'Contrast rises along the axis' },
  { id: 'brightness', label: 'Brightness', hint: 'The image brightens along the axis' },
  { id: 'smooth', label: 'Smoothing', hint: 'Smoothing increases along the axis: crisp to soft' },
];

/** The rasterized picture: `lines` × `width` brightness values 0..1, line after line. */
export interface LumaMap {
  data: Float32Array;
  lines: number;
  width: number;
}

/** Values per line: the frame size, or half of it when each line is mirrored. */
export function lineWidth(settings: Pick<ImageSettings, 'frameSize' | 'seamless'>): number {
  return settings.seamless === 'mirror' ? Math.max(1, Math.floor(settings.frameSize / 2)) : settings.frameSize;
}

/** Lines read from the picture: the steps of the Image axes together. */
export function imageLineCount(settings: Pick<ImageSettings, 'dims' | 'axes'>): number {
  return roleCount(settings.dims, settings.axes, 'image');
}
