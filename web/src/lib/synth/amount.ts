// The route amount slider's arithmetic: where zero sits, how presses, drags and
// keys set the amount, and its texts.

import { pitchSemitones } from './vocab';

export const round2 = (value: number): number => Math.round(value * 100) / 100 || 0;

export const clamp = (value: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, value));

/** Track fraction of zero: the middle for a bipolar range, the left end otherwise. */
export const zeroAt = (min: number): number => (min < 0 ? 0.5 : 0);

/** Track fraction that one unit of amount spans. */
export const unitSpan = (min: number): number => (min < 0 ? 0.5 : 1);

/** Track fraction of an amount (0 = left end, 1 = right end). */
export function fractionOf(value: number, min: number): number {
  return clamp(zeroAt(min) + value * unitSpan(min), 0, 1);
}

/** The amount a press at track fraction `f` sets. */
export function valueAtFraction(f: number, min: number): number {
  return clamp(min + clamp(f, 0, 1) * (1 - min), min, 1);
}

/** The amount while dragging: the amount at the press moved by the horizontal movement (in track widths). */
export function dragValue(start: number, movedWidths: number, min: number): number {
  return clamp(start + movedWidths / unitSpan(min), min, 1);
}

/** Keyboard on the slider: the new amount, or null for a key the slider leaves alone. */
export function amountKey(value: number, key: string, shift: boolean, min: number): number | null {
  const step = shift ? 0.01 : 0.05;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowUp':
      return clamp(round2(value + step), min, 1);
    case 'ArrowLeft':
    case 'ArrowDown':
      return clamp(round2(value - step), min, 1);
    case 'Backspace':
    case 'Delete':
    case '0':
      return clamp(0, min, 1);
    default:
      return null;
  }
}

/** Percent text: "+25%", "-40%", "100%"; a signed "+" only on a bipolar range. */
export function percentText(value: number, min: number): string {
  const sign = min < 0 && value > 0 ? '+' : '';
  return `${sign}${Math.round(value * 100) || 0}%`;
}

/** Text of an amount: "·" for 0, else the format given or the percentage. */
export function amountText(value: number, min: number, format?: (value: number) => string): string {
  if (value === 0) return '·';
  return format ? format(value) : percentText(value, min);
}

export function amountTitle(label: string, text: string): string {
  return `${label}: ${text} · drag to set (Shift = fine), double-click for 0`;
}

/** Track fraction of the live mark (how far the source moves the target now), or null when none is shown. */
export function liveFraction(value: number, live: number | undefined, min: number): number | null {
  if (live === undefined || value === 0) return null;
  return clamp(zeroAt(min) + clamp(live * value, -1, 1) * unitSpan(min), 0, 1);
}

/** Semitones of a pitch amount with a sign: two decimals below one semitone, one above ("+0.24", "-6.0"). */
export function pitchText(amount: number, withUnit: boolean): string {
  const st = pitchSemitones(amount);
  const digits = Math.abs(st) < 1 ? 2 : 1;
  const sign = st > 0 ? '+' : st < 0 ? '-' : '';
  return `${sign}${Math.abs(st).toFixed(digits)}${withUnit ? ' st' : ''}`;
}
