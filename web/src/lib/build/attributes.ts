// The sixteen attribute transforms of the library, in the order of their numbers
// (the numbers `applyAttr` and `propagate` take), with the words for each side of
// their range. Build axes also take "None" and "Basic waveforms".
import { ATTRIBUTE_NONE } from '$lib/lumencore';

export interface BuildAttribute {
  label: string;
  /** Wording of the negative side of the range. */
  neg: string;
  /** Wording of the positive side of the range. */
  pos: string;
}

export const buildAttributes: readonly BuildAttribute[] = [
  { label: 'Brightness', neg: 'darker', pos: 'brighter' },
  { label: 'Filter (LP ↔ HP)', neg: 'low-pass', pos: 'high-pass' },
  { label: 'Odd / even', neg: 'odd only', pos: 'even only' },
  { label: 'Skew', neg: 'phase bend', pos: 'skew' },
  { label: 'Fold', neg: 'triangle fold', pos: 'sine fold' },
  { label: 'Drive', neg: 'sharpen', pos: 'saturate' },
  { label: 'Sync', neg: 'sub-sync', pos: 'sync' },
  { label: 'Formant', neg: 'squeeze', pos: 'stretch' },
  { label: 'Crush', neg: 'decimate', pos: 'bit crush' },
  { label: 'Noise', neg: 'dark noise', pos: 'white noise' },
  { label: 'Low-pass', neg: 'resonant low-pass', pos: 'low-pass' },
  { label: 'High-pass', neg: 'resonant high-pass', pos: 'high-pass' },
  { label: 'Band-pass', neg: 'low band', pos: 'high band' },
  { label: 'Dispersion', neg: 'disperse', pos: 'disperse' },
  { label: 'All-pass', neg: 'all-pass', pos: 'all-pass' },
  { label: 'Comb', neg: 'comb (every 3rd)', pos: 'comb (every 6th)' },
];

/** An axis that applies nothing. */
export const attrNone = ATTRIBUTE_NONE;
/** An axis that runs through the five basic waveforms instead of an attribute. */
export const attrBasic = -2;

export const Attr = {
  brightness: 0,
  filter: 1,
  oddEven: 2,
  skew: 3,
  fold: 4,
  drive: 5,
  sync: 6,
  formant: 7,
  crush: 8,
  noise: 9,
  lowPass: 10,
  highPass: 11,
  bandPass: 12,
  dispersion: 13,
  allPass: 14,
  comb: 15,
} as const;

const noneAttribute: BuildAttribute = { label: 'None', neg: 'no change', pos: 'no change' };
const basicAttribute: BuildAttribute = { label: 'Basic waveforms', neg: 'pulse → sine', pos: 'sine → pulse' };

/** The attribute of an axis setting: one of the sixteen, "None" or "Basic waveforms". */
export function axisAttribute(attr: number): BuildAttribute {
  if (attr === attrBasic) return basicAttribute;
  return buildAttributes[attr] ?? noneAttribute;
}

/** The wording of an attribute pushed by a signed amount (negative: its negative side). */
export function attributeWording(attr: number, amount: number): string {
  const attribute = axisAttribute(attr);
  return amount < 0 ? attribute.neg : attribute.pos;
}

/** Wording and strength, e.g. "sine fold 80%". */
export function amountText(attr: number, amount: number): string {
  return `${attributeWording(attr, amount)} ${Math.round(Math.abs(amount) * 100)}%`;
}

/** Attributes that can only take harmonics away or move them. */
export const removingAttributes: ReadonlySet<number> = new Set([
  Attr.brightness,
  Attr.filter,
  Attr.oddEven,
  Attr.formant,
  Attr.lowPass,
  Attr.highPass,
  Attr.bandPass,
  Attr.dispersion,
  Attr.allPass,
  Attr.comb,
]);

/** Attributes that add harmonics. */
export const addingAttributes: ReadonlySet<number> = new Set([Attr.skew, Attr.fold, Attr.drive, Attr.sync, Attr.crush, Attr.noise]);
