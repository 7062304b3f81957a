// The page and the engine read each other's settings documents: what the page
// stores reads back unchanged in the engine's reader, and what the plug-in writes
// loads in the page unchanged. Runs the native settings tool, which the native
// build makes before the page's tests run.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { defaultSettings, settingsFromStoredText } from '$lib/synth/settings';
import { applySynthSettings, synthSnapshot } from '$lib/synth/synthSettings.svelte';
import type { SynthSettings } from '$lib/synth/types';

const tool = fileURLToPath(new URL('../../../build/release/tools/settings_json/lumentide-settings-json', import.meta.url));

/** The engine's reading of a document, written back by the plug-in's writer. */
function native(text: string): string {
  if (!existsSync(tool)) {
    throw new Error(`${tool} is missing: build the native code first (cmake --preset release && cmake --build --preset release)`);
  }
  const run = spawnSync(tool, { input: text, encoding: 'utf8', timeout: 30_000 });
  if (run.status !== 0) throw new Error(`the engine refused ${text}: ${run.stderr || run.error}`);
  return run.stdout.trim();
}

/** What the engine holds for a page record: numbers in single precision, the LFOs' optional members filled in. */
function asEngineHolds(settings: SynthSettings): unknown {
  const single = (value: unknown): unknown =>
    typeof value === 'number'
      ? Math.fround(value)
      : Array.isArray(value)
        ? value.map(single)
        : value !== null && typeof value === 'object'
          ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, single(v)]))
          : value;
  const filled = structuredClone(settings);
  for (const lfo of filled.lfos) {
    lfo.unipolar ??= false;
    lfo.sync ??= 0;
  }
  return single(filled);
}

function edited(): SynthSettings {
  const s = defaultSettings();
  s.adsr = { a: 0.0123, d: 1.7, s: 0.33, r: 4.2 };
  s.adsr2 = { a: 1, d: 0.005, s: 0, r: 8 };
  s.lfos = [
    { rate: 0.44721359549995804, shape: 'random', unipolar: true, sync: 0 },
    { rate: 2, shape: 'square', sync: 2 / 3 },
    { rate: 19.99, shape: 'saw', unipolar: false, sync: 0.125 },
  ];
  s.mod.lfo[0] = { x: 0.3, y: -0.25, z: 0.05, cutoff: -1, res: 0.1, pitch: 0.5, amp: -0.2 };
  s.mod.env.amp = 0.6;
  s.mod.env2.cutoff = 0.45;
  s.mod.key.cutoff = 1;
  s.mod.cc[2].pitch = -0.01;
  s.filter = { type: 'bandpass', cutoff: 16837, resonance: 0.99 };
  s.tempo = 133.5;
  s.cc = [0, 74, 127];
  return s;
}

describe('settings documents shared with the engine', () => {
  it.each<[string, SynthSettings]>([
    ['the defaults', defaultSettings()],
    ['an edited record', edited()],
  ])('%s: the page’s document reads back unchanged, and the plug-in’s answer loads in the page unchanged', (_name, page) => {
    const written = native(JSON.stringify(page));
    const parsed = JSON.parse(written) as SynthSettings;
    expect(parsed).toStrictEqual(asEngineHolds(page));

    const loaded = settingsFromStoredText(written);
    expect(loaded).toStrictEqual(parsed);
    // Received from the plug-in, the settings become the store's exactly, so the
    // page has nothing different to send back.
    applySynthSettings(JSON.parse(written));
    expect(synthSnapshot()).toStrictEqual(parsed);
    // Once in the engine's precision, the page and the engine pass the document back and forth unchanged.
    expect(native(JSON.stringify(loaded))).toBe(written);
  });

  it('the page never loads a record the engine would refuse, however the stored one is damaged', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const junk = [null, true, 'x', 'sine', 'lowpass', -1, 1.5, 300, 64, 1e300, [], {}, [1, 2, 3]];
    const damage = (value: unknown): unknown => {
      if (random() < 0.15) return junk[Math.floor(random() * junk.length)];
      if (Array.isArray(value)) return value.map(damage);
      if (value !== null && typeof value === 'object') {
        return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, damage(v)]));
      }
      return value;
    };
    let read = 0;
    for (let i = 0; i < 40; i++) {
      const stored = damage(edited()) as Record<string, unknown>;
      const loaded = settingsFromStoredText(JSON.stringify(stored));
      // Written by the page, read by the engine: it must always read.
      const written = native(JSON.stringify(loaded));
      expect(settingsFromStoredText(written)).toStrictEqual(JSON.parse(written));
      read++;
    }
    expect(read).toBe(40);
  });
});
