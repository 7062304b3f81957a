// Files written by sox, a program nobody here wrote: every PCM and float WAV it
// makes imports with its sample frames, rate and channel mix intact.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { createImportActions, importFile, importFiles, type FramesResult, type SampleSource } from '$lib/import';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { fileOf } from './fixtures';

const dir = mkdtempSync(join(tmpdir(), 'lumentide-sox-'));

beforeAll(async () => {
  await init();
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const run = (tool: string, args: string[]): string => execFileSync(tool, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

/** Writes a test tone with sox (no dither, so the file holds exactly what sox computed). */
function soxTone(name: string, rate: number, channels: number, encoding: string[], samples: number): string {
  const path = join(dir, name);
  const tones = channels === 2 ? ['sine', '440', 'sine', '660'] : ['sine', '440'];
  run('sox', ['-D', '-r', String(rate), '-n', '-c', String(channels), ...encoding, path, 'synth', `${samples}s`, ...tones, 'vol', '0.8']);
  return path;
}

/** Channel `c` of a file as sox itself reads it, as 32-bit floats. */
function soxChannel(path: string, c: number): Float32Array {
  const raw = join(dir, `channel-${c}.f32`);
  run('sox', ['-D', path, '-t', 'f32', raw, 'remix', String(c)]);
  const bytes = readFileSync(raw);
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

const cases: [string, number, number, string[]][] = [
  ['u8.wav', 44100, 1, ['-b', '8', '-e', 'unsigned-integer']],
  ['s16.wav', 44100, 1, ['-b', '16', '-e', 'signed-integer']],
  ['s24.wav', 48000, 1, ['-b', '24', '-e', 'signed-integer']],
  ['s32.wav', 44100, 1, ['-b', '32', '-e', 'signed-integer']],
  ['f32.wav', 48000, 1, ['-b', '32', '-e', 'floating-point']],
  ['f64.wav', 44100, 1, ['-b', '64', '-e', 'floating-point']],
  ['stereo16.wav', 44100, 2, ['-b', '16', '-e', 'signed-integer']],
  ['stereo24.wav', 48000, 2, ['-b', '24', '-e', 'signed-integer']],
];

describe('WAV files written by sox', () => {
  it.each(cases)('%s (%i Hz, %i channels) imports as a recording of the right length and mix', async (name, rate, channels, encoding) => {
    const path = soxTone(name, rate, channels, encoding, 4410);
    expect(Number(run('soxi', ['-s', path]).trim())).toBe(4410);
    const source = (await importFile(new Uint8Array(readFileSync(path)), name)) as SampleSource;
    expect(source.sampleRate).toBe(rate);
    expect(source.samples).toHaveLength(4410);
    const parts = Array.from({ length: channels }, (_, c) => soxChannel(path, c + 1));
    const mix = Float32Array.from({ length: 4410 }, (_, i) => parts.reduce((sum, part) => sum + part[i], 0) / channels);
    let worst = 0;
    for (let i = 0; i < mix.length; i++) worst = Math.max(worst, Math.abs(source.samples[i] - mix[i]));
    expect(worst).toBeLessThan(1e-6);
  });

  it('several recordings add one frame each; a sphere of equal repeats becomes 3 × 3 × 3', async () => {
    const files = cases.map(([name], i) =>
      fileOf(new Uint8Array(readFileSync(soxTone(`many-${name}`, 44100, 1, cases[i][3], 3000 + i))), name),
    );
    const table = new TableModel();
    table.load('Row', constantFrames(1, 2048));
    await importFiles(files, table);
    expect(table.frameCount).toBe(1 + cases.length);

    // 86.1328125 Hz is exactly one cycle per 512 samples at 44.1 kHz.
    const sphere = join(dir, 'sphere.wav');
    run('sox', ['-D', '-r', '44100', '-n', '-b', '16', sphere, 'synth', '110592s', 'sine', '86.1328125', 'vol', '0.5']);
    const result = (await importFile(new Uint8Array(readFileSync(sphere)), 'sphere.wav')) as FramesResult;
    expect([result.frames.length, result.rows, result.layers, result.frames[0].length]).toEqual([27, 3, 3, 512]);
  });

  it('files that cannot be read give their error toast', async () => {
    const alaw = soxTone('alaw.wav', 44100, 1, ['-e', 'a-law'], 2000);
    const cut = new Uint8Array(readFileSync(soxTone('cut.wav', 44100, 1, ['-b', '16'], 2000))).subarray(0, 30);
    const toasts: string[] = [];
    const actions = createImportActions({
      notify: (text) => toasts.push(text),
      runBusy: async (_label, fn) => fn(),
      openImage: () => {},
      openSample: () => {},
      setDropping: () => {},
      log: { info: () => {}, error: () => {} },
      table: new TableModel(),
    });
    await actions.handleImportFiles([fileOf(new Uint8Array(readFileSync(alaw)), 'alaw.wav')]);
    await actions.handleImportFiles([fileOf(cut, 'cut.wav')]);
    // Outside a browser there is no second decoder to fall back on.
    expect(toasts).toEqual([
      'Couldn’t import: “alaw.wav” isn’t an audio format this system can decode.',
      'Couldn’t import: “cut.wav” isn’t an audio format this system can decode.',
    ]);
  });
});
