// The page's file functions: names, kinds and the two read failures.
import { describe, expect, it } from 'vitest';
import { cloudHint, isImageFile, megabytes, probeFile, readFileBytes, stripExtension } from '$lib/import';
import { fileOf, unreadableFile } from './fixtures';

describe('stripExtension', () => {
  it.each([
    ['a.b.wav', 'a.b'],
    ['.wav', ''],
    ['name.', 'name.'],
    ['name..', 'name..'],
    ['plain', 'plain'],
    ['Pad-WT512.WAV', 'Pad-WT512'],
  ])('%s gives %s', (name, stripped) => {
    expect(stripExtension(name)).toBe(stripped);
  });
});

describe('isImageFile', () => {
  it.each([
    ['photo.PNG', '', true],
    ['scan.jpeg', '', true],
    ['noext', 'image/webp', true],
    ['table.wav', 'audio/wav', false],
    ['picture.png.wav', '', false],
  ])('%s (%s) is an image: %s', (name, type, image) => {
    expect(isImageFile({ name, type })).toBe(image);
  });
});

describe('reading files', () => {
  it('probes the first 64 bytes and reads the whole file', async () => {
    const file = fileOf(
      new Uint8Array(200).map((_, i) => i),
      'a.wav',
    );
    expect((await probeFile(file)).length).toBe(64);
    expect((await readFileBytes(file)).length).toBe(200);
  });

  it('an unreadable file and an empty file fail with the cloud-drive hint', async () => {
    await expect(probeFile(unreadableFile('Cloud.wav'))).rejects.toThrow(`Couldn’t read “Cloud.wav”. ${cloudHint}`);
    await expect(readFileBytes(unreadableFile('Cloud.wav'))).rejects.toThrow(`Couldn’t read “Cloud.wav”. ${cloudHint}`);
    await expect(probeFile(fileOf(new Uint8Array(0), 'Empty.wav'))).rejects.toThrow(`“Empty.wav” is empty. ${cloudHint}`);
  });

  it('refuses a file too large to import before reading it', async () => {
    const huge = unreadableFile('Huge.wav');
    Object.defineProperty(huge, 'size', { value: 300 * 1048576 });
    await expect(readFileBytes(huge)).rejects.toThrow('“Huge.wav” is too large to import (300.0 MB; the limit is 256.0 MB).');
  });

  it('writes sizes as megabytes with one decimal', () => {
    expect(megabytes(1572864)).toBe('1.5 MB');
  });
});
