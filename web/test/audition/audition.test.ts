// The audition bar's scan-rate sliders and texts, and the on-screen keyboard's
// layout and pointers.
import { describe, expect, it } from 'vitest';
import { rateText, rateToSlider, sliderToRate } from '$lib/audition/scanRates';
import { noteAt, pianoKeys, PointerNotes, whiteKeyCount } from '$lib/audition/piano';

describe('scan-rate sliders', () => {
  it.each([
    [0, true, 0],
    [0.01, true, 0],
    [0.02, true, 0.002],
    [1, true, 4],
    [0, false, 0.002],
    [1, false, 4],
    [0.5, false, 0.002 * Math.sqrt(2000)],
  ])('u %s with hold zone %s gives %s Hz', (u, hold, rate) => {
    expect(sliderToRate(u, hold)).toBeCloseTo(rate, 9);
  });

  it.each([0.002, 0.01, 0.1, 1, 4])('a rate of %s Hz goes back to its slider value', (rate) => {
    for (const hold of [true, false]) expect(sliderToRate(rateToSlider(rate, hold), hold)).toBeCloseTo(rate, 9);
  });

  it('a rate of 0 sits at the left', () => {
    expect(rateToSlider(0, true)).toBe(0);
    expect(rateToSlider(0, false)).toBe(0);
  });

  it.each([
    [0, 'hold'],
    [0.5, '0.50 Hz'],
    [0.2, '0.20 Hz'],
    [4, '4.00 Hz'],
    [0.19, '5.3 s'],
    [0.1, '10 s'],
    [0.0501, '20 s'],
    [1 / 59.7, '1:00 m'],
    [0.01, '1:40 m'],
    [0.002, '8:20 m'],
  ])('rate %s reads %s', (rate, text) => {
    expect(rateText(rate)).toBe(text);
  });
});

describe('on-screen keyboard', () => {
  it('has 25 keys from the octave C, black keys on the right semitones, each C labelled', () => {
    const keys = pianoKeys(3);
    expect(keys).toHaveLength(25);
    const notes = keys.map((k) => k.note).sort((a, b) => a - b);
    expect(notes[0]).toBe(48);
    expect(notes.at(-1)).toBe(72);
    expect(
      keys
        .filter((k) => k.black)
        .map((k) => k.note % 12)
        .sort((a, b) => a - b),
    ).toEqual([1, 1, 3, 3, 6, 6, 8, 8, 10, 10]);
    expect(keys.filter((k) => k.label !== null).map((k) => [k.note, k.label])).toEqual([
      [48, 'C3'],
      [60, 'C4'],
      [72, 'C5'],
    ]);
    expect(whiteKeyCount).toBe(15);
  });

  it('finds the black key in the upper part and the white key below it', () => {
    const keys = pianoKeys(3);
    const unit = 30;
    const width = unit * whiteKeyCount;
    expect(noteAt(keys, unit * 0.5, 10, width, 100)).toBe(48);
    expect(noteAt(keys, unit * 1.0, 10, width, 100)).toBe(49);
    expect(noteAt(keys, unit * 1.0, 90, width, 100)).toBe(50);
    expect(noteAt(keys, unit * 14.5, 90, width, 100)).toBe(72);
    expect(noteAt(keys, width + 1, 50, width, 100)).toBeNull();
  });

  function recorder() {
    const calls: string[] = [];
    const notes = new PointerNotes({ noteOn: (n) => calls.push(`on ${n}`), noteOff: (n) => calls.push(`off ${n}`) });
    return { calls, notes };
  }

  it('two fingers on one key: lifting one keeps the note, lifting both releases it', () => {
    const { calls, notes } = recorder();
    notes.press(1, 60);
    notes.press(2, 60);
    notes.lift(1);
    expect(calls).toEqual(['on 60']);
    expect(notes.held()).toEqual(new Set([60]));
    notes.lift(2);
    expect(calls).toEqual(['on 60', 'off 60']);
  });

  it('a pressed pointer glides from key to key; off the keys it keeps its note', () => {
    const { calls, notes } = recorder();
    notes.press(7, 60);
    notes.move(7, 60);
    notes.move(7, 62);
    notes.move(7, null);
    notes.move(8, 64);
    expect(calls).toEqual(['on 60', 'off 60', 'on 62']);
    notes.press(8, 65);
    notes.releaseAll();
    expect(calls).toEqual(['on 60', 'off 60', 'on 62', 'on 65', 'off 62', 'off 65']);
    expect(notes.held().size).toBe(0);
  });
});
