// The route amount slider and the LFO chip: keys, drags, texts, rates and sync lengths.
import { describe, expect, it } from 'vitest';
import { amountKey, amountText, amountTitle, dragValue, fractionOf, liveFraction, pitchText, valueAtFraction } from '$lib/synth/amount';
import {
  lfoChipTitle,
  lfoSpeedText,
  nearestSyncIndex,
  parseTempo,
  rateFromSlider,
  rateText,
  sliderFromRate,
  syncForRate,
} from '$lib/synth/lfo';
import { lfoSyncLengths, pitchSemitones } from '$lib/synth/vocab';

describe('amount slider keys', () => {
  it.each<[number, string, boolean, number, number | null]>([
    [0.25, 'ArrowRight', false, -1, 0.3],
    [0.3, 'ArrowLeft', true, -1, 0.29],
    [0.29, 'Delete', false, -1, 0],
    [0.29, 'Backspace', false, -1, 0],
    [0.29, '0', false, -1, 0],
    [0.1, 'ArrowUp', true, -1, 0.11],
    [0.1, 'ArrowDown', false, -1, 0.05],
    [0.98, 'ArrowRight', false, -1, 1],
    [-0.98, 'ArrowLeft', false, -1, -1],
    [0.02, 'ArrowDown', false, 0, 0],
    [0.7, 'ArrowRight', false, 0, 0.75],
    [0.5, 'Enter', false, -1, null],
    [0.5, 'a', false, -1, null],
  ])('%s with %s (Shift %s, min %s) gives %s', (value, key, shift, min, expected) => {
    expect(amountKey(value, key, shift, min)).toBe(expected);
  });
});

describe('amount slider texts', () => {
  it.each<[number, number, string]>([
    [0.25, -1, '+25%'],
    [-0.4, -1, '-40%'],
    [1, 0, '100%'],
    [0.5, 0, '50%'],
    [0, -1, '·'],
    [0, 0, '·'],
    [-0.004, -1, '0%'],
  ])('%s (min %s) reads %s', (value, min, text) => {
    expect(amountText(value, min)).toBe(text);
  });

  it('takes a format function, but 0 always reads "·"', () => {
    expect(amountText(-0.5, -1, (v) => pitchText(v, false))).toBe('-6.0');
    expect(amountText(0, -1, (v) => pitchText(v, false))).toBe('·');
  });

  it('titles the slider with its label and text', () => {
    expect(amountTitle('LFO 1 → X', '+25%')).toBe('LFO 1 → X: +25% · drag to set (Shift = fine), double-click for 0');
  });

  it.each<[number, boolean, string]>([
    [-0.5, false, '-6.0'],
    [-0.5, true, '-6.0 st'],
    [0.1, false, '+0.24'],
    [0.1, true, '+0.24 st'],
    [1, true, '+24.0 st'],
    [0.2, false, '+0.96'],
    [0.21, false, '+1.1'],
  ])('pitch amount %s reads %s', (amount, unit, text) => {
    expect(pitchText(amount, unit)).toBe(text);
  });

  it('bends pitch amounts to semitones finer near zero', () => {
    expect([1, -1, 0.5, 0].map(pitchSemitones)).toEqual([24, -24, 6, 0]);
  });
});

describe('amount slider pointer', () => {
  it('puts zero in the middle of a bipolar track and at the left of a unipolar one', () => {
    expect([fractionOf(0, -1), fractionOf(1, -1), fractionOf(-1, -1), fractionOf(0.5, -1)]).toEqual([0.5, 1, 0, 0.75]);
    expect([fractionOf(0, 0), fractionOf(1, 0), fractionOf(0.25, 0)]).toEqual([0, 1, 0.25]);
  });

  it('sets the amount from the press position', () => {
    expect([valueAtFraction(0.5, -1), valueAtFraction(0.75, -1), valueAtFraction(0, -1), valueAtFraction(1.2, -1)]).toEqual([
      0, 0.5, -1, 1,
    ]);
    expect([valueAtFraction(0.3, 0), valueAtFraction(-0.1, 0)]).toEqual([0.3, 0]);
  });

  it('moves by the drag: half a track is one unit on a bipolar track, a whole track on a unipolar one', () => {
    expect(dragValue(0, 0.25, -1)).toBe(0.5);
    expect(dragValue(0, 0.25, 0)).toBe(0.25);
    expect(dragValue(0.5, 0.25 * 0.2, -1)).toBeCloseTo(0.6, 12);
    expect(dragValue(0.9, 0.5, -1)).toBe(1);
    expect(dragValue(0.1, -0.5, 0)).toBe(0);
  });

  it('marks how far the source moves the target now', () => {
    expect(liveFraction(0.5, 0.5, -1)).toBe(0.625);
    expect(liveFraction(-1, 1, -1)).toBe(0);
    expect(liveFraction(0.5, undefined, -1)).toBeNull();
    expect(liveFraction(0, 1, -1)).toBeNull();
    expect(liveFraction(1, 0.3, 0)).toBe(0.3);
  });
});

describe('LFO rates and sync lengths', () => {
  it.each<[number, string]>([
    [0.5, '0.5 Hz'],
    [0.125, '0.13 Hz'],
    [2, '2 Hz'],
    [0.1, '0.1 Hz'],
    [12.34, '12.3 Hz'],
    [0.999, '1 Hz'],
  ])('rate %s reads %s', (rate, text) => {
    expect(rateText(rate)).toBe(text);
  });

  it('shows the nearest note length when synced', () => {
    expect(lfoSpeedText({ rate: 2, shape: 'sine', sync: 1 })).toBe('1/4');
    expect(lfoSpeedText({ rate: 2, shape: 'sine', sync: 0.7 })).toBe('1/4T');
    expect(lfoSpeedText({ rate: 2, shape: 'sine', sync: 0 })).toBe('2 Hz');
    expect(lfoChipTitle(0, { rate: 0.5, shape: 'random' })).toBe('LFO 1: Random, 0.5 Hz · click to change');
  });

  it('finds the nearest length on a log scale', () => {
    expect(nearestSyncIndex(1)).toBe(6);
    expect(lfoSyncLengths[nearestSyncIndex(100)].label).toBe('8 bars');
    expect(lfoSyncLengths[nearestSyncIndex(0.01)].label).toBe('1/32');
    expect(lfoSyncLengths[nearestSyncIndex(1.2)].label).toBe('1/4');
    expect(lfoSyncLengths[nearestSyncIndex(1.3)].label).toBe('1/4.');
  });

  it('maps the rate slider to 0.01..20 Hz on a log scale and back', () => {
    expect(rateFromSlider(0.5)).toBeCloseTo(0.447, 3);
    expect(rateFromSlider(1)).toBeCloseTo(20, 10);
    expect(rateFromSlider(0)).toBe(0.01);
    expect(sliderFromRate(rateFromSlider(0.3))).toBeCloseTo(0.3, 12);
    expect(sliderFromRate(0.001)).toBe(0);
  });

  it('switches a 2 Hz LFO at 120 BPM to a quarter note', () => {
    expect(syncForRate(2, 120)).toBe(1);
    expect(syncForRate(0.5, 120)).toBe(4);
  });

  it.each<[string, number | null]>([
    ['120', 120],
    ['20', 20],
    ['999', 999],
    ['19', null],
    ['1000', null],
    ['', null],
    ['fast', null],
  ])('tempo field "%s" gives %s', (text, tempo) => {
    expect(parseTempo(text)).toBe(tempo);
  });
});
