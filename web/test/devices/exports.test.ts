// Device exports: the files each profile gets, byte for byte where it matters,
// and what they read back as.
import { beforeAll, describe, expect, it } from 'vitest';
import { decodeSurge, decodeWav, init } from '$lib/lumencore';
import {
  deviceProfiles,
  exportBits,
  exportFileName,
  exportForProfile,
  genericExportFileName,
  isSafeExportPath,
  profileById,
  type DeviceProfile,
} from '$lib/devices';
import { importFile, type FramesResult } from '$lib/import';

beforeAll(async () => {
  await init();
});

const profile = (id: string): DeviceProfile => {
  const found = profileById(id);
  if (found === undefined) throw new Error(`no profile ${id}`);
  return found;
};

/** `count` frames of `size` samples; frame i is a sine of amplitude tied to i (tells frames apart). */
function frames(count: number, size: number): Float32Array[] {
  return Array.from({ length: count }, (_, i) =>
    Float32Array.from({ length: size }, (_, j) => (0.1 + (0.8 * i) / count) * Math.sin((2 * Math.PI * j) / size)),
  );
}

const text = (bytes: Uint8Array, at: number, length: number) => String.fromCharCode(...bytes.subarray(at, at + length));

describe('the profile table', () => {
  it('lists the 19 devices in the dialog’s order', () => {
    expect(deviceProfiles.map((p) => p.id)).toEqual([
      'disting-nt',
      'disting-ex',
      'deluge',
      'serum',
      'vital',
      'surge-xt',
      'bitwig',
      'ableton',
      'phase-plant',
      'pigments',
      'hive',
      'modwave',
      'microfreak',
      'iridium',
      'fireball',
      'waveedit',
      'piston-honda',
      'swn',
      'polyend-tracker',
    ]);
    expect(profile('disting-nt').frameSizes).toEqual([8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 600]);
    expect(profile('surge-xt').frameSizes[0]).toBe(2);
    expect(profile('deluge').frameSizes.at(-1)).toBe(8192);
    expect(profileById('nope')).toBeUndefined();
  });

  it.each([
    ['disting-nt', 2048, 32],
    ['disting-ex', 2048, 32],
    ['serum', 2048, 32],
    ['deluge', 2048, 24],
    ['modwave', 2048, 32],
    ['modwave', 256, 16],
    ['vital', 2048, 16],
    ['waveedit', 256, 16],
    ['piston-honda', 256, 16],
  ])('%s at %i samples writes %i-bit files', (id, size, bits) => {
    expect(exportBits(profile(id), size)).toBe(bits);
  });
});

describe('golden files', () => {
  it('a 4 × 4 × 4 volume for the Piston Honda gives 1.wav to 8.wav of 32,812 bytes, one layer each', () => {
    const files = exportForProfile(frames(64, 2048), 'Cube', profile('piston-honda'), { cols: 4, rows: 4, layers: 4 });
    expect(files.map((f) => f.path)).toEqual(['1.wav', '2.wav', '3.wav', '4.wav', '5.wav', '6.wav', '7.wav', '8.wav']);
    for (const file of files) {
      expect(file.bytes.length).toBe(32812);
      const audio = decodeWav(file.bytes);
      expect([audio.bitsPerSample, audio.sampleRate, audio.channels, audio.frameSizeHint]).toEqual([16, 44100, 1, undefined]);
      expect(audio.samples.length).toBe(64 * 256);
      audio.free();
    }
  });

  it('300 frames for Serum give one tagged file of 2,097,258 bytes holding frames round(i × 299 / 255)', () => {
    const source = frames(300, 2048);
    const [file, ...more] = exportForProfile(source, 'Big', profile('serum'));
    expect(more).toEqual([]);
    expect(file.path).toBe('Big.wav');
    expect(file.bytes.length).toBe(2097258);
    expect(text(file.bytes, 36, 4)).toBe('clm ');
    const audio = decodeWav(file.bytes);
    expect([audio.bitsPerSample, audio.frameSizeHint]).toEqual([32, 2048]);
    const samples = audio.samples;
    audio.free();
    const wrong: number[] = [];
    for (let i = 0; i < 256; i++) {
      const expected = source[Math.round((i * 299) / 255)];
      if (expected.some((v, j) => samples[i * 2048 + j] !== v)) wrong.push(i);
    }
    expect(wrong).toEqual([]);
  });

  it('names Hive and Disting NT files with the size suffix they read', () => {
    expect(exportForProfile(frames(4, 512), 'Pad-WT512', profile('hive')).map((f) => f.path)).toEqual(['Pad_512-WT512.wav']);
    expect(exportForProfile(frames(4, 2048), 'Pad-WT512', profile('hive')).map((f) => f.path)).toEqual(['Pad_512.wav']);
    expect(exportForProfile(frames(4, 600), 'Wave', profile('disting-nt')).map((f) => f.path)).toEqual(['Wave-600.wav']);
    expect(exportForProfile(frames(4, 1024), 'Pad_512', profile('disting-nt')).map((f) => f.path)).toEqual(['Pad_512-1024.wav']);
    // Vital has no 600-sample frames: resampled to 2048, and no suffix.
    const [vital] = exportForProfile(frames(4, 600), 'Wave', profile('vital'));
    expect(vital.path).toBe('Wave.wav');
    expect(vital.bytes.length).toBe(44 + 4 * 2048 * 2);
  });

  it('a 2 × 5 table for the SWN gives a 221,228-byte sphere that imports back as 3 × 3 × 3', async () => {
    const [file] = exportForProfile(frames(10, 2048), 'Sphere', profile('swn'), { cols: 5, rows: 2, layers: 1 });
    expect(file.path).toBe('Sphere.wav');
    expect(file.bytes.length).toBe(221228);
    const back = (await importFile(file.bytes, file.path)) as FramesResult;
    expect([back.frames.length, back.rows, back.layers, back.frames[0].length]).toEqual([27, 3, 3, 512]);
    // Every wave was normalised to full level before it was written.
    for (const wave of back.frames) expect(Math.max(...wave.map(Math.abs))).toBeCloseTo(32767 / 32768, 4);
  });

  it('Surge XT gets a float .wt at the table’s own power-of-two size', () => {
    const [file] = exportForProfile(frames(3, 512), 'Saw', profile('surge-xt'));
    expect(file.path).toBe('Saw.wt');
    expect(file.bytes.length).toBe(12 + 3 * 512 * 4);
    const table = decodeSurge(file.bytes);
    expect(table.frameSizeHint).toBe(512);
    table.free();
  });

  it('modwave writes 16-bit at 256 samples and 32-bit float at 2048', () => {
    expect(decodeWav(exportForProfile(frames(2, 256), 'm', profile('modwave'))[0].bytes).bitsPerSample).toBe(16);
    expect(decodeWav(exportForProfile(frames(2, 2048), 'm', profile('modwave'))[0].bytes).bitsPerSample).toBe(32);
  });
});

describe('export names', () => {
  it.each([
    ['My/Table:1', 'My_Table_1'],
    ['   ', 'wavetable'],
    ['../../etc/passwd', '_.._etc_passwd'],
    ['..', 'wavetable'],
    ['.hidden', 'hidden'],
    ['a\\b|c?d*e"f<g>h', 'a_b_c_d_e_f_g_h'],
    ['tab\there', 'tab_here'],
    ['Trailing dots...', 'Trailing dots'],
    ['CON', 'CON_'],
    ['x'.repeat(300), 'x'.repeat(200)],
  ])('%j becomes %j', (name, safe) => {
    expect(exportFileName(name)).toBe(safe);
  });

  it('no table name makes a path on any road', () => {
    for (const name of ['../evil', '/abs', 'C:\\win', '..\\up', 'a/../../b']) {
      for (const p of deviceProfiles) {
        const files = exportForProfile(frames(p.id === 'ableton' ? 2 : 1, 256), name, p);
        for (const file of files) {
          expect(isSafeExportPath(file.path), `${p.id}: ${file.path}`).toBe(true);
          expect(file.path).not.toMatch(/[\\/]/);
        }
      }
      expect(genericExportFileName(name)).not.toMatch(/[\\/]|^\./);
    }
    expect(genericExportFileName('')).toBe('wavetable.wav');
    expect(['a/b.wav', '../a.wav', '/a.wav', 'a\\b.wav', 'C:a.wav', ''].map(isSafeExportPath)).toEqual([
      true,
      false,
      false,
      false,
      false,
      false,
    ]);
  });
});
