// Shaping a table for a device: counts, volumes, levels, file checks and warnings.
import { beforeAll, describe, expect, it } from 'vitest';
import { encodeSurge, encodeWav, init } from '$lib/lumencore';
import {
  checkFileForProfile,
  detectFrameSize,
  exportWarnings,
  inspectTableFile,
  interpolateFrameCount,
  normalizePeak,
  pickEvenly,
  profileById,
  profileBlurb,
  readBackForProfile,
  resampleVolume,
  shapeForProfile,
  targetFrameCount,
  type DeviceProfile,
  type TableFileInfo,
} from '$lib/devices';
import { constantFrames } from '../support/tables';

beforeAll(async () => {
  await init();
});

const profile = (id: string): DeviceProfile => profileById(id) as DeviceProfile;
const values = (frames: Float32Array[]) => frames.map((f) => f[0]);

describe('frame counts', () => {
  it.each([
    ['piston-honda', 64, 512],
    ['piston-honda', 700, 512],
    ['waveedit', 1, 1],
    ['waveedit', 64, 64],
    ['waveedit', 100, 64],
    ['swn', 10, 27],
    ['serum', 300, 256],
    ['serum', 12, 12],
    ['ableton', 1, 2],
    ['phase-plant', 12, 256],
    ['disting-nt', 5000, 5000],
  ])('%s gets %i frames as %i', (id, count, n) => {
    expect(targetFrameCount(count, profile(id))).toBe(n);
  });

  it('picks evenly spread frames by reference, and interpolates between neighbours', () => {
    const source = constantFrames(5);
    const picked = pickEvenly(source, 3);
    expect(picked[1]).toBe(source[2]);
    expect(values(picked)).toEqual([0, 2, 4]);
    expect(pickEvenly(source, 9)).toBe(source);
    expect(values(pickEvenly(source, 1))).toEqual([0]);

    const grown = interpolateFrameCount(constantFrames(3), 5);
    expect(values(grown)).toEqual([0, 0.5, 1, 1.5, 2]);
    expect(grown[2]).not.toBe(undefined);
    const single = constantFrames(1);
    expect(interpolateFrameCount(single, 3).every((f) => f === single[0])).toBe(true);
  });

  it('resamples a volume trilinearly, layer by layer and row by row', () => {
    // Frame value = x + 10 y + 100 z: linear on every axis, so the result is exact.
    const from = { cols: 2, rows: 2, layers: 2 };
    const cube = Array.from({ length: 8 }, (_, i) =>
      new Float32Array(4).fill((i % 2) + 10 * (Math.floor(i / 2) % 2) + 100 * Math.floor(i / 4)),
    );
    const out = resampleVolume(cube, from, { cols: 3, rows: 3, layers: 3 });
    expect(out).toHaveLength(27);
    expect(out[(1 * 3 + 2) * 3 + 1][0]).toBeCloseTo(0.5 + 10 + 50, 5); // x 1 → 0.5, y 2 → 1, z 1 → 0.5
    expect(out[26][3]).toBe(111);
  });

  it('normalises to peak 1, leaving silence and full-level frames alone', () => {
    const quiet = Float32Array.from([0.25, -0.5, 0.125]);
    expect(Array.from(normalizePeak(quiet))).toEqual([0.5, -1, 0.25]);
    const silent = new Float32Array(3);
    expect(normalizePeak(silent)).toBe(silent);
    const full = Float32Array.from([1, -0.3]);
    expect(normalizePeak(full)).toBe(full);
  });
});

describe('shapeForProfile', () => {
  it('maps an 8 × 8 grid straight to WaveEdit and interpolates a 100-frame row to 64', () => {
    const grid = constantFrames(64, 256);
    expect(shapeForProfile(grid, profile('waveedit'), { cols: 8, rows: 8, layers: 1 }).frames).toBe(grid);
    const row = shapeForProfile(constantFrames(100, 256), profile('waveedit'));
    expect(row.frames).toHaveLength(64);
    expect(row.frames[1][0]).toBeCloseTo(99 / 63, 5);
  });

  it('keeps 600-sample frames for the Disting NT and resamples them to 2048 for Vital', () => {
    expect(shapeForProfile(constantFrames(2, 600), profile('disting-nt')).size).toBe(600);
    const vital = shapeForProfile(constantFrames(2, 600), profile('vital'));
    expect([vital.size, vital.frames[0].length]).toEqual([2048, 2048]);
  });

  it('resamples Phase Plant tables to exactly 256 frames and repeats a single frame for Ableton', () => {
    expect(shapeForProfile(constantFrames(300, 2048), profile('phase-plant')).frames).toHaveLength(256);
    const one = constantFrames(1, 1024);
    const ableton = shapeForProfile(one, profile('ableton')).frames;
    expect(ableton).toEqual([one[0], one[0]]);
  });

  it('leaves a volume of the device’s shape as it is, and spreads other volumes on each axis', () => {
    const cube = constantFrames(27, 512);
    const swn = profile('swn');
    const same = shapeForProfile(cube, { ...swn, normalizeEach: false }, { cols: 3, rows: 3, layers: 3 });
    expect(same.frames).toBe(cube);
    const bigger = shapeForProfile(constantFrames(64, 512), swn, { cols: 4, rows: 4, layers: 4 });
    expect(bigger.frames).toHaveLength(27);
  });
});

describe('file checks', () => {
  const info = (over: Partial<TableFileInfo>): TableFileInfo => ({
    length: 4096,
    frameSize: null,
    surgeFrameSize: null,
    frames: null,
    bits: 16,
    sampleRate: 44100,
    channels: 1,
    tagged: false,
    ...over,
  });

  it('a 16-bit untagged 4096-sample file suits the Deluge; a stereo one needs converting', () => {
    expect(checkFileForProfile(info({}), 'a.wav', profile('deluge'))).toEqual({ status: 'valid', issues: [] });
    expect(checkFileForProfile(info({ channels: 2 }), 'a.wav', profile('deluge'))).toEqual({ status: 'convert', issues: ['stereo'] });
  });

  it('a FLAC file is invalid for Ableton Wavetable', () => {
    const check = checkFileForProfile(info({}), 'a.flac', profile('ableton'));
    expect(check.status).toBe('invalid');
    expect(check.issues[0]).toBe('Ableton Wavetable reads .wav/.aif/.aiff files');
  });

  it('lists every reason a file does not suit a device', () => {
    const serum = checkFileForProfile(info({ length: 300 * 1024 + 5, frameSize: 1024, tagged: true, bits: 24 }), 'x.wav', profile('serum'));
    expect(serum).toEqual({
      status: 'convert',
      issues: [
        'frame size 1024 isn’t supported',
        '300 frames (max 256)',
        'length isn’t a whole number of 1024-sample frames',
        '24-bit (needs 16/32-bit)',
      ],
    });
    const modwave = checkFileForProfile(info({ length: 2048 * 3, bits: 24 }), 'm.wav', profile('modwave'));
    expect(modwave.issues).toEqual(['Korg modwave won’t detect the frame size']);
    const waveedit = checkFileForProfile(info({ length: 256 * 10, sampleRate: 48000, channels: 6 }), 'w.wav', profile('waveedit'));
    expect(waveedit.issues).toEqual(['10 frames (needs exactly 1 or 64)', '48000 Hz', '6 channels']);
    const ableton = checkFileForProfile(info({ length: 1024 }), 'one.wav', profile('ableton'));
    expect(ableton.issues).toEqual(['1 frame (needs at least 2)']);
    const tagged = checkFileForProfile(info({ length: 4096, frameSize: 1024, tagged: true }), 'd.wav', profile('disting-ex'));
    expect(tagged.issues).toEqual(['Disting EX reads it as 2048-sample frames, not 1024']);
    const bits = checkFileForProfile(info({ length: 2048 * 2, bits: 16 }), 'b.wav', { ...profile('modwave'), detect: ['len2048'] });
    expect(bits.issues).toEqual(['16-bit (2048-sample frames need 32-bit float)']);
  });

  it('detects frame sizes by tag, srge, name suffix, length and bit depth', () => {
    expect(detectFrameSize(info({ frameSize: 512 }), 'a.wav', profile('deluge'))).toBe(512);
    expect(detectFrameSize(info({ length: 4096 }), 'Pad-WT256.wav', profile('hive'))).toBe(256);
    expect(detectFrameSize(info({ length: 4096 }), 'Pad-wt256.wav', profile('hive'))).toBe(256);
    expect(detectFrameSize(info({ length: 5000 }), 'Pad-700.wav', profile('disting-nt'))).toBe(700);
    expect(detectFrameSize(info({ length: 5000 }), 'Pad.wav', profile('disting-nt'))).toBe(600);
    expect(detectFrameSize(info({ length: 5000 }), 'Pad.wav', profile('serum'))).toBeNull();
    expect(detectFrameSize(info({ surgeFrameSize: 1024 }), 'a.wav', profile('surge-xt'))).toBe(1024);
    expect(detectFrameSize(info({ bits: 16 }), 'a.wav', profile('modwave'))).toBe(256);
    expect(detectFrameSize(info({ frameSize: 128 }), 'a.wt', profile('serum'))).toBe(128);
  });

  it('inspects WAV and Surge files and reads them back at the size the device uses', () => {
    const samples = new Float32Array(3 * 512).fill(0.5);
    const wav = encodeWav(samples, 512, 48000, 24, true, 0, 0);
    expect(inspectTableFile(wav, 'T.wav')).toEqual({
      length: 1536,
      frameSize: 512,
      surgeFrameSize: 512,
      frames: 3,
      bits: 24,
      sampleRate: 48000,
      channels: 1,
      tagged: true,
    });
    const wt = encodeSurge(samples, 256, true);
    expect(inspectTableFile(wt, 'T.wt')).toMatchObject({ frameSize: 256, frames: 6, bits: 32, tagged: true });
    expect(readBackForProfile(wt, 'T.wt', profile('surge-xt'))).toHaveLength(6);
    const plain = encodeWav(new Float32Array(2048 * 2), 1, 44100, 16, false, 0, 0);
    expect(readBackForProfile(plain, 'P.wav', profile('deluge')).map((f) => f.length)).toEqual([2048, 2048]);
    expect(
      readBackForProfile(encodeWav(new Float32Array(1000), 1, 44100, 16, false, 0, 0), 'Q.wav', profile('serum')).map((f) => f.length),
    ).toEqual([1000]);
    expect(() => inspectTableFile(new Uint8Array(20), 'bad.wav')).toThrow('invalid format: not a RIFF/WAVE file');
    expect(() => readBackForProfile(encodeSurge(new Float32Array(0), 256, false), 'E.wt', profile('surge-xt'))).toThrow(
      '“E.wt” holds no whole frames.',
    );
  });
});

describe('export warnings', () => {
  it('a 4 × 4 × 4 volume for the Piston Honda: the file set and the 8 × 8 × 8 volume', () => {
    expect(exportWarnings(profile('piston-honda'), { cols: 4, rows: 4, layers: 4 })).toEqual([
      'Writes 1.wav–8.wav as a set, replacing files with those names.',
      'Piston Honda Mk III reads an 8 × 8 × 8 volume; this table (4 × 4 × 4 volume) is resampled to 512 frames in order.',
    ]);
  });

  it('calls a one-layer device shape a grid, not a volume', () => {
    expect(exportWarnings(profile('waveedit'), { cols: 64, rows: 1, layers: 1 })).toEqual([
      'E352 / E370 (WaveEdit) reads an 8 × 8 grid; this table’s 64 frames fill it in order, row by row.',
    ]);
    expect(exportWarnings(profile('waveedit'), { cols: 100, rows: 1, layers: 1 })).toEqual([
      'E352 / E370 (WaveEdit) reads an 8 × 8 grid; this table (100 frames in a row) is resampled to 64 frames in order.',
    ]);
    expect(exportWarnings(profile('swn'), { cols: 27, rows: 1, layers: 1 })).toEqual([
      '4ms SWN reads a 3 × 3 × 3 volume; this table’s 27 frames fill it in order, layer by layer, row by row.',
    ]);
    expect(exportWarnings(profile('swn'), { cols: 1, rows: 1, layers: 1 })).toEqual([]);
  });

  it('says why the frame count changes only where that is the reason', () => {
    expect(exportWarnings(profile('phase-plant'), { cols: 300, rows: 1, layers: 1 })).toEqual([
      'Phase Plant needs exactly 256 frames, so this table’s 300 are resampled to 256.',
    ]);
    expect(exportWarnings(profile('ableton'), { cols: 1, rows: 1, layers: 1 })).toEqual([
      'Ableton Wavetable needs at least 2 frames, so this table’s 1 is resampled to 2.',
    ]);
    // Too many frames for Ableton: it is the maximum that applies, and frames are picked.
    expect(exportWarnings(profile('ableton'), { cols: 300, rows: 1, layers: 1 })).toEqual([
      'Ableton Wavetable holds at most 256 frames; this table has 300, so frames are picked evenly across it.',
    ]);
    expect(exportWarnings(profile('serum'), { cols: 8, rows: 8, layers: 1 })).toEqual([
      'Serum / Serum 2 reads tables as one row, so the 8 × 8 grid goes as frames in order.',
    ]);
    expect(exportWarnings(profile('serum'), { cols: 64, rows: 1, layers: 1 })).toEqual([]);
  });

  it('describes each profile in one line', () => {
    expect(profileBlurb(profile('piston-honda'))).toBe('8 WAV files · 256-sample frames, each exactly 64');
    expect(profileBlurb(profile('modwave'))).toBe('WAV · 2048 or 256-sample frames, up to 64');
    expect(profileBlurb(profile('surge-xt'))).toBe('.wt · 2048-sample frames, up to 512');
    expect(profileBlurb(profile('disting-nt'))).toBe('WAV · 2048-sample frames');
  });
});
