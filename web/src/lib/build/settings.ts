// What a build makes: the seed, the layout and size, and the attribute swept along
// each axis. The presets are laid over the defaults.
import type { ShapeName } from './shapes';
import { Attr, attrBasic, attrNone } from './attributes';

export type SeedChoice = 'selected' | ShapeName;
export type Dims = 1 | 2 | 3;
export type AxisName = 'x' | 'y' | 'z';

export interface BuildSettings {
  /** The focused frame ("selected") or a shape made at the table's frame size. */
  seed: SeedChoice;
  dims: Dims;
  cols: number;
  rows: number;
  layers: number;
  /** The seed sits in the middle of each axis (else at its start). */
  centered: boolean;
  xAttr: number;
  xRange: number;
  yAttr: number;
  yRange: number;
  zAttr: number;
  zRange: number;
  /** Seed of the Noise attribute, 0 … 999999. */
  noiseSeed: number;
  /** Scale every frame to full level. */
  normalize: boolean;
}

export const noiseSeedMax = 999999;

/** The defaults; a volume table starts the dialog in 3-D. */
export function defaultBuildSettings(volume = false): BuildSettings {
  return {
    seed: 'selected',
    dims: volume ? 3 : 2,
    cols: 8,
    rows: 8,
    layers: 4,
    centered: true,
    xAttr: Attr.fold,
    xRange: 0.8,
    yAttr: Attr.brightness,
    yRange: 0.8,
    zAttr: Attr.drive,
    zRange: 0.9,
    noiseSeed: 1,
    normalize: true,
  };
}

export interface BuildPreset {
  name: string;
  /** Laid over the defaults. */
  settings: Partial<BuildSettings>;
  /** The classic morph instead of a sweep. */
  classic?: true;
}

export const classicPresetName = 'Classic morph';
/** Frames of the classic morph when its preset is chosen. */
export const classicPresetCount = 64;

const row = (seed: SeedChoice, centered: boolean, xAttr: number, xRange: number): Partial<BuildSettings> => ({
  seed,
  dims: 1,
  cols: 64,
  centered,
  xAttr,
  xRange,
});

export const buildPresets: readonly BuildPreset[] = [
  { name: classicPresetName, settings: { dims: 1, cols: classicPresetCount }, classic: true },
  { name: 'Filter sweep', settings: row('saw', false, Attr.filter, -1) },
  { name: 'PWM', settings: row('square', false, Attr.skew, 0.95) },
  { name: 'Sync sweep', settings: row('saw', false, Attr.sync, 1) },
  { name: 'Wavefold', settings: row('sine', false, Attr.fold, 1) },
  { name: 'Formant', settings: row('saw', true, Attr.formant, 1) },
  {
    name: 'Waveform grid',
    settings: { dims: 2, cols: 8, rows: 8, centered: false, xAttr: attrBasic, xRange: 1, yAttr: Attr.fold, yRange: 0.8 },
  },
  {
    name: 'Tone grid',
    settings: {
      seed: 'saw',
      dims: 2,
      cols: 8,
      rows: 8,
      centered: true,
      xAttr: Attr.brightness,
      xRange: 0.8,
      yAttr: Attr.skew,
      yRange: 0.9,
    },
  },
  {
    name: 'Fold × drive',
    settings: { seed: 'sine', dims: 2, cols: 8, rows: 8, centered: false, xAttr: Attr.fold, xRange: 1, yAttr: Attr.drive, yRange: 1 },
  },
  { name: 'Band-pass sweep', settings: row('saw', true, Attr.bandPass, 0.9) },
  { name: 'Into noise', settings: row('saw', false, Attr.noise, 1) },
  {
    name: 'Tone cube',
    settings: {
      seed: 'saw',
      dims: 3,
      cols: 8,
      rows: 8,
      layers: 4,
      centered: true,
      xAttr: Attr.brightness,
      xRange: 0.8,
      yAttr: Attr.skew,
      yRange: 0.9,
      zAttr: Attr.bandPass,
      zRange: 0.9,
    },
  },
];

export function presetByName(name: string): BuildPreset | undefined {
  return buildPresets.find((preset) => preset.name === name);
}

/** The preset's settings laid over the defaults. */
export function presetSettings(preset: BuildPreset, volume = false): BuildSettings {
  return { ...defaultBuildSettings(volume), ...preset.settings };
}

/** The chip's title. */
export function presetTitle(preset: BuildPreset): string {
  return preset.classic ? 'Sine → triangle → saw → square → pulse' : `Start from the “${preset.name}” preset`;
}

/** The rows and layers a build makes: an axis counts only in enough dimensions. */
export function builtShape(s: BuildSettings): { cols: number; rows: number; layers: number } {
  return { cols: s.cols, rows: s.dims >= 2 ? s.rows : 1, layers: s.dims === 3 ? s.layers : 1 };
}

/** Frames a build makes. */
export function buildCount(s: BuildSettings): number {
  const { cols, rows, layers } = builtShape(s);
  return cols * rows * layers;
}

export interface AxisSetting {
  axis: AxisName;
  attr: number;
  range: number;
  extent: number;
}

/** The three axes with what they sweep; an axis that does not count has no attribute. */
export function axisSettings(s: BuildSettings): AxisSetting[] {
  const { cols, rows, layers } = builtShape(s);
  return [
    { axis: 'x', attr: s.xAttr, range: s.xRange, extent: cols },
    { axis: 'y', attr: s.dims >= 2 ? s.yAttr : attrNone, range: s.yRange, extent: rows },
    { axis: 'z', attr: s.dims === 3 ? s.zAttr : attrNone, range: s.zRange, extent: layers },
  ];
}

const attrKey = { x: 'xAttr', y: 'yAttr', z: 'zAttr' } as const;
const rangeKey = { x: 'xRange', y: 'yRange', z: 'zRange' } as const;

export function axisAttr(s: BuildSettings, axis: AxisName): number {
  return s[attrKey[axis]];
}

export function axisRange(s: BuildSettings, axis: AxisName): number {
  return s[rangeKey[axis]];
}

/** The settings change that sets an axis's attribute or range. */
export function axisChange(axis: AxisName, change: { attr?: number; range?: number }): Partial<BuildSettings> {
  const out: Partial<BuildSettings> = {};
  if (change.attr !== undefined) out[attrKey[axis]] = change.attr;
  if (change.range !== undefined) out[rangeKey[axis]] = change.range;
  return out;
}

/** The axes shown in the form: X always, Y from 2-D on, Z in 3-D. */
export function shownAxes(dims: Dims): AxisName[] {
  return (['x', 'y', 'z'] as const).slice(0, dims);
}

/** The first counting axis that runs through the basic waveforms, if any. */
export function basicAxis(s: BuildSettings): AxisName | null {
  return axisSettings(s).find((a) => a.attr === attrBasic)?.axis ?? null;
}
