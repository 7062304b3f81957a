import { afterEach, describe, expect, it, vi } from 'vitest';
import { resolveTheme, themes, themeTitle } from '$lib/theme/themes';
import { parseUiScale, uiScaleLabel, uiScales, viewportFor } from '$lib/theme/uiScale.svelte';
import { readJsonPref, readPref, writePref } from '$lib/theme/prefs';
import { readView3dOptions } from '$lib/views/view3dOptions.svelte';

afterEach(() => vi.unstubAllGlobals());

describe('theme resolution', () => {
  it.each([
    ['system', true, 'midnight'],
    ['system', false, 'daylight'],
    ['paper', true, 'paper'],
    ['amber', false, 'amber'],
    ['neon', true, 'midnight'],
    ['', false, 'midnight'],
  ])('%j with a dark system %s resolves to %j', (choice, dark, resolved) => {
    expect(resolveTheme(choice, dark)).toBe(resolved);
  });

  it('lists six themes, four dark then two light, with their titles', () => {
    expect(themes.map((t) => t.id)).toEqual(['midnight', 'graphite', 'violet', 'amber', 'daylight', 'paper']);
    expect(themeTitle(themes[3])).toBe('Amber CRT (dark)');
    expect(themeTitle(themes[5])).toBe('Paper (light)');
  });
});

describe('interface size', () => {
  it.each([
    ['1.3', 1.3],
    ['0.6', 0.6],
    ['3', 1],
    ['0.4', 1],
    ['NaN', 1],
    ['large', 1],
    ['', 1],
    [null, 1],
  ])('stored %j reads as %d', (text, value) => {
    expect(parseUiScale(text)).toBe(value);
  });

  it('offers six sizes shown as whole percentages', () => {
    expect(uiScales.map(uiScaleLabel)).toEqual(['75%', '85%', '100%', '115%', '130%', '150%']);
  });

  it('rewrites the iPad viewport for sizes other than 1', () => {
    expect(viewportFor(1, 1024)).toBe('width=device-width, initial-scale=1.0, viewport-fit=cover');
    expect(viewportFor(1.3, 1024)).toBe(
      'width=788, initial-scale=1.3, minimum-scale=1.3, maximum-scale=1.3, user-scalable=no, viewport-fit=cover',
    );
  });
});

describe('preferences', () => {
  it('reads absent when storage throws and ignores failed writes', () => {
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('denied');
      },
      setItem() {
        throw new Error('denied');
      },
    });
    expect(readPref('theme')).toBeNull();
    expect(() => writePref('theme', 'paper')).not.toThrow();
  });

  it('takes only plain stored objects and only booleans for the 3-D options', () => {
    const store = new Map<string, string>([
      ['lumentide.view3d.options', '{"invertX":true,"invertY":"yes","levelColors":1}'],
      ['lumentide.bad', '[1,2]'],
    ]);
    vi.stubGlobal('localStorage', { getItem: (k: string) => store.get(k) ?? null, setItem() {} });
    expect(readView3dOptions(readJsonPref('view3d.options'))).toEqual({ invertX: true, invertY: false, levelColors: false });
    expect(readJsonPref('bad')).toBeNull();
  });
});
