import { afterEach, describe, expect, it, vi } from 'vitest';
import { angleAt, angleReadout, defaultAngle, easeInOut, readStoredAngle, viewPreset, yawDelta } from '$lib/views/angles';
import { navigatorDots } from '$lib/views/navigator';
import { anchoredZoom, wheelFactor } from '$lib/views/panZoom';
import { readView3dOptions } from '$lib/views/view3dOptions.svelte';

describe('navigator readout', () => {
  it.each([
    [defaultAngle, 1, '22° · 32°'],
    [defaultAngle, 1.005, '22° · 32°'],
    [defaultAngle, 2.25, '22° · 32° · 2.3×'],
    [{ yaw: (-400 * Math.PI) / 180, pitch: -0.1 }, 1, '-40° · -6°'],
    [{ yaw: 2 * Math.PI, pitch: 0 }, 0.5, '0° · 0° · 0.5×'],
  ])('reads %o at zoom %f as "%s"', (angle, zoom, text) => {
    expect(angleReadout(angle, zoom)).toBe(text);
  });
});

describe('navigator dots', () => {
  it('puts each axis’s dots at 42 ± 30 × its projected direction, back to front', () => {
    const dots = navigatorDots(viewPreset('front'), true, false);
    const find = (letter: string, positive: boolean) => dots.find((d) => d.letter === letter && d.positive === positive)!;
    expect(find('X', true)).toMatchObject({ x: 72, y: 42, radius: 8, preset: 'right' });
    expect(find('X', false)).toMatchObject({ x: 12, y: 42, radius: 6.5, preset: 'left' });
    expect(find('L', true)).toMatchObject({ x: 42, y: 12, preset: 'top' });
    // rows come toward the viewer: the positive Y dot is in front, its negative one behind
    expect(find('Y', true)).toMatchObject({ behind: false, preset: 'front' });
    expect(find('Y', false)).toMatchObject({ behind: true, preset: 'back' });
    expect(dots[0]).toBe(find('Y', false));
    expect(find('X', true).label).toBe('Side — frames laid out left to right (+X: columns)');
    expect(find('Y', false).label).toBe('Back (−Y: rows)');
  });

  it('names the axes of a row and of a cube', () => {
    const row = navigatorDots(defaultAngle, false, false).filter((d) => d.positive);
    expect(row.map((d) => d.label).sort()).toEqual([
      'Back (+X: frames)',
      'Side — frames laid out left to right (+φ: phase)',
      'Top — looking down on the table (+L: level)',
    ]);
    const cube = navigatorDots(defaultAngle, true, true).find((d) => d.letter === 'Z' && d.positive)!;
    expect(cube.label).toBe('Top — looking down on the table (+Z: layers)');
  });
});

describe('stored angle and options', () => {
  it.each([
    ['{"yaw":1e999,"pitch":0.2}', defaultAngle],
    ['{"yaw":0.1,"pitch":"0.2"}', defaultAngle],
    ['{"yaw":0.1}', defaultAngle],
    ['{"yaw":0.1,"pitch":1.6}', defaultAngle],
    ['[0.1,0.2]', defaultAngle],
    ['null', defaultAngle],
    ['{"yaw":0.1,"pitch":-1.5707}', { yaw: 0.1, pitch: -1.5707 }],
  ])('reads %s', (text, angle) => {
    expect(readStoredAngle(JSON.parse(text))).toEqual(angle);
  });

  it('brings a stored yaw of many turns back to the same view', () => {
    const a = readStoredAngle({ yaw: 0.3 + 6 * Math.PI, pitch: 0 });
    expect(a.yaw).toBeCloseTo(0.3, 9);
    expect(readStoredAngle({ yaw: -0.3 - 4 * Math.PI, pitch: 0 }).yaw).toBeCloseTo(-0.3, 9);
  });

  it('takes only known options that are booleans', () => {
    expect(readView3dOptions({ levelColors: 'yes', invertX: true, invertY: 1, extra: true })).toEqual({
      levelColors: false,
      invertX: true,
      invertY: false,
    });
  });
});

describe('turning the view', () => {
  it('goes the short way round, even from a yaw of many turns', () => {
    expect(yawDelta(0, 3)).toBeCloseTo(3, 12);
    expect(yawDelta(0, 4)).toBeCloseTo(4 - 2 * Math.PI, 12);
    expect(yawDelta(20 * Math.PI + 0.1, 0)).toBeCloseTo(-0.1, 9);
    expect(yawDelta(-20 * Math.PI - 0.1, 0)).toBeCloseTo(0.1, 9);
    expect(yawDelta(-3, 3)).toBeCloseTo(6 - 2 * Math.PI, 12);
  });

  it('eases in and out', () => {
    expect([0, 0.25, 0.5, 0.75, 1].map(easeInOut)).toEqual([0, 0.125, 0.5, 0.875, 1]);
    expect(angleAt({ yaw: 3, pitch: 0 }, { yaw: -3, pitch: 1 }, 0.5)).toEqual({ yaw: 3 + (2 * Math.PI - 6) / 2, pitch: 0.5 });
  });
});

describe('zoom', () => {
  it('keeps the point under the pointer and stays within 0.5 … 8', () => {
    const start = { scale: 1, panX: 0, panY: 0 };
    const pz = anchoredZoom(start, 2, { x: 300, y: 100 }, { x: 300, y: 100 }, 200, 200);
    // a scene point at canvas (300, 100) unzoomed stays there: 200 + (300 − 200) × 2 + panX = 300
    expect(pz).toEqual({ scale: 2, panX: -100, panY: 100 });
    expect(anchoredZoom(start, 100, { x: 0, y: 0 }, { x: 0, y: 0 }, 0, 0).scale).toBe(8);
    expect(anchoredZoom(start, 0.01, { x: 0, y: 0 }, { x: 0, y: 0 }, 0, 0).scale).toBe(0.5);
    expect(wheelFactor(100, false)).toBeCloseTo(Math.exp(-0.15), 12);
    expect(wheelFactor(-10, true)).toBeCloseTo(Math.exp(0.1), 12);
  });
});

describe('the angle store', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('falls back to the default for a stored angle of 1e999, animates the short way and saves the end', async () => {
    const stored = new Map([['lumentide.view3d', '{"yaw":1e999,"pitch":0.3}']]);
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    });
    vi.resetModules();
    const store = await import('$lib/views/view3dStore.svelte');
    expect({ ...store.view3dAngle }).toEqual(defaultAngle);
    let now = 0;
    const queue: (() => void)[] = [];
    store.setAnimationClock({ now: () => now, frame: (step) => queue.push(step), cancel: () => {} });
    store.putViewAngle(20 * Math.PI + 3, 0);
    store.setViewAngle(-3, 0.5);
    const yaws: number[] = [];
    while (queue.length > 0) {
      now += 40;
      queue.shift()!();
      yaws.push(store.view3dAngle.yaw);
    }
    expect(yaws).toHaveLength(7);
    // short way: up by 2π − 6 rather than down by 6
    for (let k = 1; k < yaws.length; k++) expect(yaws[k]).toBeGreaterThanOrEqual(yaws[k - 1]);
    expect(store.view3dAngle.yaw).toBeCloseTo(20 * Math.PI + 3 + 2 * Math.PI - 6, 9);
    expect(JSON.parse(stored.get('lumentide.view3d')!).pitch).toBe(0.5);
    store.setAnimationClock(null);
  });
});
