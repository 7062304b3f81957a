// Loading, merging, saving and resetting the page's synth settings.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, mergeModRoutes, settingsFromStoredText } from '$lib/synth/settings';
import type { SynthSettings } from '$lib/synth/types';

const defaults = defaultSettings();

/** The defaults with some members changed. */
function defaultsWith(change: (s: SynthSettings) => void): SynthSettings {
  const s = defaultSettings();
  change(s);
  return s;
}

const minimal = { adsr: {}, lfos: [{}, {}, {}], mod: { lfo: [{}, {}, {}], env: {} } };
const withMinimal = (extra: Record<string, unknown>) => JSON.stringify({ ...minimal, ...extra });

describe('stored settings', () => {
  it.each<[string, string | null, SynthSettings]>([
    ['nothing stored', null, defaults],
    ['text that is not JSON', '{"adsr":', defaults],
    ['a JSON array', '[]', defaults],
    ['JSON null', 'null', defaults],
    [
      'only the required members, attack 1 s',
      JSON.stringify({ adsr: { a: 1 }, lfos: [{}, {}, {}], mod: { lfo: [{}, {}, {}], env: {} } }),
      defaultsWith((s) => (s.adsr.a = 1)),
    ],
    ['two LFOs', JSON.stringify({ ...minimal, adsr: { a: 1 }, lfos: [{}, {}] }), defaults],
    ['no env route', JSON.stringify({ ...minimal, adsr: { a: 1 }, mod: { lfo: [{}, {}, {}] } }), defaults],
    ['two LFO routes', JSON.stringify({ ...minimal, adsr: { a: 1 }, mod: { lfo: [{}, {}], env: {} } }), defaults],
    ['adsr that is not a record', JSON.stringify({ ...minimal, adsr: 3 }), defaults],
    ['CC numbers that are not whole', withMinimal({ cc: [20, 1.5, 'x'] }), defaultsWith((s) => (s.cc = [20, 17, 18]))],
    ['CC numbers out of the MIDI range', withMinimal({ cc: [300, -1, 127] }), defaultsWith((s) => (s.cc = [16, 17, 127]))],
    ['a short CC list', withMinimal({ cc: [5] }), defaultsWith((s) => (s.cc = [5, 17, 18]))],
    [
      'an unknown filter type',
      withMinimal({ filter: { type: 'banana', cutoff: 500, resonance: 'high' } }),
      defaultsWith((s) => (s.filter.cutoff = 500)),
    ],
    ['a known filter type', withMinimal({ filter: { type: 'bandpass' } }), defaultsWith((s) => (s.filter.type = 'bandpass'))],
    ['a tempo that is text', withMinimal({ tempo: 'fast' }), defaults],
    ['a tempo', withMinimal({ tempo: 90 }), defaultsWith((s) => (s.tempo = 90))],
    [
      'envelope times of the wrong type',
      withMinimal({ adsr: { a: '1', d: null, s: 0.5 }, adsr2: { r: [2], s: true } }),
      defaultsWith((s) => (s.adsr.s = 0.5)),
    ],
    [
      'LFO members of the wrong type',
      withMinimal({ lfos: [{ shape: 'wobble', rate: '3' }, { unipolar: 'yes', sync: false }, { shape: 'Saw' }] }),
      defaults,
    ],
    [
      'LFO members of the right type',
      withMinimal({ lfos: [{ shape: 'random', rate: 3 }, { unipolar: true, sync: 1.5 }, 7] }),
      defaultsWith((s) => {
        s.lfos[0] = { rate: 3, shape: 'random' };
        s.lfos[1] = { rate: 2, shape: 'triangle', unipolar: true, sync: 1.5 };
      }),
    ],
    [
      'routes: missing members take the default route, so env keeps amp 1',
      withMinimal({ mod: { lfo: [{ x: 0.3 }, null, { pitch: '1' }], env: { cutoff: -0.5 }, key: 4, cc: [{}, { amp: 0.2 }] } }),
      defaultsWith((s) => {
        s.mod.lfo[0].x = 0.3;
        s.mod.env.cutoff = -0.5;
        s.mod.cc[1].amp = 0.2;
      }),
    ],
    [
      'members no record has are dropped',
      withMinimal({
        volume: 1,
        adsr: { a: 0.01, q: 2 },
        filter: { type: 'lowpass', drive: 3 },
        mod: { lfo: [{ w: 1 }, {}, {}], env: {}, aux: {} },
      }),
      defaultsWith((s) => {
        s.adsr.a = 0.01;
        s.filter.type = 'lowpass';
      }),
    ],
    [
      'numbers too large for single precision',
      withMinimal({ adsr: { a: 1e300, d: 3.4e38 }, tempo: -1e39 }),
      defaultsWith((s) => (s.adsr.d = 3.4e38)),
    ],
    [
      'values taken without range limits',
      withMinimal({ adsr: { s: 3 }, tempo: -5 }),
      defaultsWith((s) => ((s.adsr.s = 3), (s.tempo = -5))),
    ],
  ])('%s', (_name, text, expected) => {
    expect(settingsFromStoredText(text)).toStrictEqual(expected);
  });

  it('merges routes over the default routes in the engine order', () => {
    expect(mergeModRoutes(undefined)).toStrictEqual(defaults.mod);
    expect(mergeModRoutes({ env: { amp: 0.5 } }).env.amp).toBe(0.5);
    expect(Object.keys(mergeModRoutes({}))).toEqual(['lfo', 'env', 'env2', 'vel', 'wheel', 'pressure', 'key', 'cc']);
  });
});

describe('the settings store', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  function storage(initial: Record<string, string> = {}) {
    const stored = new Map(Object.entries(initial));
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    });
    return stored;
  }

  it('loads "lumentide.synth" when the page starts and saves its JSON text', async () => {
    const text = withMinimal({ filter: { type: 'highpass', cutoff: 800, resonance: 0.3 } });
    const stored = storage({ 'lumentide.synth': text });
    const { synthSettings, saveSynthSettings } = await import('$lib/synth/synthSettings.svelte');
    expect(synthSettings.filter).toEqual({ type: 'highpass', cutoff: 800, resonance: 0.3 });
    synthSettings.adsr.a = 0.5;
    expect(stored.get('lumentide.synth')).toBe(text);
    saveSynthSettings();
    const saved = JSON.parse(stored.get('lumentide.synth') ?? '{}');
    expect(saved.adsr.a).toBe(0.5);
    expect(Object.keys(saved)).toEqual(['adsr', 'adsr2', 'lfos', 'mod', 'filter', 'tempo', 'cc']);
  });

  it('gives the defaults when storage fails, and ignores a failing save', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    });
    const { synthSettings, saveSynthSettings } = await import('$lib/synth/synthSettings.svelte');
    expect({ ...synthSettings, adsr: { ...synthSettings.adsr } }.adsr).toEqual(defaults.adsr);
    expect(() => saveSynthSettings()).not.toThrow();
  });

  it('resets every member to a fresh copy of the defaults and saves', async () => {
    const stored = storage({ 'lumentide.synth': withMinimal({ tempo: 99, cc: [1, 2, 3] }) });
    const { synthSettings, resetSynthSettings, synthSnapshot, defaultSynthSettings } = await import('$lib/synth/synthSettings.svelte');
    synthSettings.mod.lfo[0].x = 0.4;
    resetSynthSettings();
    expect(synthSnapshot()).toStrictEqual(defaults);
    expect(JSON.parse(stored.get('lumentide.synth') ?? '')).toStrictEqual(defaults);
    synthSettings.adsr.a = 2;
    expect(defaultSynthSettings.adsr.a).toBe(0.005);
  });

  it('takes settings from the plug-in without saving them; members they lack keep their values', async () => {
    const stored = storage({ 'lumentide.synth': withMinimal({ tempo: 99 }) });
    const { synthSettings, applySynthSettings, synthSnapshot } = await import('$lib/synth/synthSettings.svelte');
    applySynthSettings({
      adsr: { a: 0.25, d: 1, s: 0.5, r: 2 },
      lfos: [
        { rate: 1, shape: 'saw', unipolar: true, sync: 0 },
        { rate: 2, shape: 'square', unipolar: false, sync: 0.5 },
        { rate: 3, shape: 'random', unipolar: false, sync: 0 },
      ],
      mod: { lfo: [{ x: 0.5 }, {}, {}], env: { x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0.75 } },
      filter: { type: 'lowpass', cutoff: null, resonance: 0.5 },
    });
    const now = synthSnapshot();
    expect(now.adsr).toEqual({ a: 0.25, d: 1, s: 0.5, r: 2 });
    expect(now.lfos[0]).toEqual({ rate: 1, shape: 'saw', unipolar: true, sync: 0 });
    expect(now.mod.lfo[0].x).toBe(0.5);
    expect(now.mod.env.amp).toBe(0.75);
    expect(now.filter).toEqual({ type: 'lowpass', cutoff: 2000, resonance: 0.5 });
    expect(now.tempo).toBe(99);
    expect(JSON.parse(stored.get('lumentide.synth') ?? '').tempo).toBe(99);
    expect(JSON.parse(stored.get('lumentide.synth') ?? '').adsr).toEqual(minimal.adsr);
    applySynthSettings('nonsense');
    expect(synthSettings.adsr.a).toBe(0.25);
  });

  it('names CC sources by their current controller number', async () => {
    storage();
    const { sourceLabel, synthSettings } = await import('$lib/synth/synthSettings.svelte');
    expect(['cc0', 'cc1', 'env', 'vel', 'nothing'].map(sourceLabel)).toEqual(['CC 16', 'CC 17', 'Env 1', 'Velocity', 'nothing']);
    synthSettings.cc[0] = 74;
    expect(sourceLabel('cc0')).toBe('CC 74');
  });
});
