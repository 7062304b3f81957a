// Linked device folders on a real folder (through a stand-in desktop app):
// linking, scanning and checking, writing straight into the device's folder,
// and converting files in place.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { profileById } from '$lib/devices';
import { DeviceCollections } from '$lib/export/deviceCollections.svelte';
import { devicesPref } from '$lib/export/settings';
import { decodeWav } from '$lib/lumencore';
import { loadLibrary, wave } from '../support/tables';
import { folderDesktop, memoryStorage, type FolderDesktop } from '../library/folderDesktop';
import { pcmWav } from './wavFiles';

let desk: FolderDesktop;
let devices: DeviceCollections;

beforeAll(loadLibrary);
beforeEach(() => {
  vi.stubGlobal('localStorage', memoryStorage());
  desk = folderDesktop();
  devices = new DeviceCollections();
});
afterEach(() => {
  desk.dispose();
  vi.unstubAllGlobals();
});

const frames = (count: number, size = 2048) => Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 5), 0.8));

async function linkDeluge() {
  desk.folderAnswers.push(desk.root);
  const card = await devices.add('deluge');
  if (card === null) throw new Error('not linked');
  return card;
}

describe('a linked Deluge card', () => {
  it('receives SAMPLES/WAVETABLES/Pad.wav and counts it', async () => {
    const card = await linkDeluge();
    expect(desk.fake.calls.find((c) => c.command === 'dialog_folder')?.args).toEqual({ title: 'Choose the folder or card for Deluge' });
    expect(card).toMatchObject({ name: 'Deluge', profileId: 'deluge', path: desk.root });
    expect(JSON.parse(localStorage.getItem(`lumentide.${devicesPref}`) ?? '[]')).toEqual([card]);
    // The card has no table folder yet: nothing listed, no error.
    expect(devices.items[card.id]).toEqual([]);
    expect(devices.errors[card.id]).toBeUndefined();

    expect(await devices.send(card, frames(8), 'Pad')).toEqual(['Pad.wav']);
    const file = join(desk.root, 'SAMPLES', 'WAVETABLES', 'Pad.wav');
    expect(existsSync(file)).toBe(true);
    const wav = decodeWav(new Uint8Array(readFileSync(file)));
    expect([wav.bitsPerSample, wav.channels, wav.frameSizeHint, wav.samples.length]).toEqual([24, 1, 2048, 8 * 2048]);
    wav.free();
    expect(devices.items[card.id]).toEqual([
      { name: 'Pad.wav', path: file, isFolder: false, check: { status: 'valid', issues: [] }, frames: 8, frameSize: 2048 },
    ]);
    expect(devices.busy[card.id]).toBe(false);
  });

  it('keeps a table name from leaving the card', async () => {
    const card = await linkDeluge();
    expect(await devices.send(card, frames(2), '../../Pad')).toEqual(['_.._Pad.wav']);
    expect(existsSync(join(desk.root, 'SAMPLES', 'WAVETABLES', '_.._Pad.wav'))).toBe(true);
  });

  it('converts the files it can read and refuses the ones whose frame size it cannot tell', async () => {
    const card = await linkDeluge();
    const dir = join(desk.root, 'SAMPLES', 'WAVETABLES');
    mkdirSync(dir, { recursive: true });
    // 4096 samples, 16-bit, stereo: read at 2048 (a multiple of 2048) but stereo.
    writeFileSync(join(dir, 'Stereo.wav'), pcmWav({ frames: 4096, channels: 2 }));
    // A 10,000-sample recording: no tag, not a multiple of 2048.
    writeFileSync(join(dir, 'Voice.wav'), pcmWav({ frames: 10000, channels: 1 }));
    writeFileSync(join(dir, 'Broken.wav'), 'not a wav');
    writeFileSync(join(dir, 'Untagged.wav'), pcmWav({ frames: 4096, channels: 1 }));
    await devices.scan(card);
    const byName = Object.fromEntries((devices.items[card.id] ?? []).map((item) => [item.name, item]));
    expect(byName['Stereo.wav'].check).toEqual({ status: 'convert', issues: ['stereo'] });
    expect(byName['Voice.wav'].check).toEqual({ status: 'convert', issues: ['Deluge won’t detect the frame size'] });
    expect(byName['Voice.wav'].frameSize).toBeNull();
    expect(byName['Broken.wav'].check.status).toBe('invalid');
    expect(byName['Broken.wav'].check.issues[0]).toMatch(/^invalid format: /);
    expect(byName['Untagged.wav'].check).toEqual({ status: 'valid', issues: [] });

    expect(devices.convertible(card).map((item) => item.name)).toEqual(['Stereo.wav']);
    await expect(devices.fix(card, byName['Voice.wav'])).rejects.toThrow(
      'Voice.wav doesn’t say its frame size, so it can’t be converted; open it with New → Sample instead.',
    );
    const voice = readFileSync(join(dir, 'Voice.wav'));
    expect(await devices.fix(card, byName['Stereo.wav'])).toEqual(['Stereo.wav']);
    const fixed = decodeWav(new Uint8Array(readFileSync(join(dir, 'Stereo.wav'))));
    expect([fixed.channels, fixed.bitsPerSample, fixed.frameSizeHint, fixed.samples.length]).toEqual([1, 24, 2048, 4096]);
    fixed.free();
    expect(readFileSync(join(dir, 'Voice.wav'))).toEqual(voice);
    expect(devices.convertible(card)).toEqual([]);
  });

  it('reports a folder that cannot be listed, and unlinks without touching files', async () => {
    const card = await linkDeluge();
    await devices.send(card, frames(1), 'Pad');
    desk.fake.answers.set('fs_list', () => {
      throw new Error('card unreadable');
    });
    await devices.scan(card);
    expect(devices.errors[card.id]).toBe('card unreadable');
    devices.remove(card.id);
    expect(devices.collections).toEqual([]);
    expect(localStorage.getItem(`lumentide.${devicesPref}`)).toBe('[]');
    expect(existsSync(join(desk.root, 'SAMPLES', 'WAVETABLES', 'Pad.wav'))).toBe(true);
  });
});

describe('other devices', () => {
  it('writes the Piston Honda set into the folder itself and refuses to convert one file of it', async () => {
    desk.folderAnswers.push(desk.root);
    const card = await devices.add('piston-honda');
    if (card === null) throw new Error('not linked');
    const paths = await devices.send(card, frames(64, 256), 'Ignored', { cols: 4, rows: 4, layers: 4 });
    expect(paths).toEqual(['1.wav', '2.wav', '3.wav', '4.wav', '5.wav', '6.wav', '7.wav', '8.wav']);
    expect(devices.items[card.id]?.map((i) => i.name)).toEqual(paths);
    await expect(devices.fix(card, devices.items[card.id][0])).rejects.toThrow(
      'Piston Honda Mk III files are a set; export the table again to rewrite all of them.',
    );
  });

  it('cancelling the folder dialog links nothing; an unknown profile is refused', async () => {
    desk.folderAnswers.push(null);
    expect(await devices.add('deluge')).toBeNull();
    expect(await devices.add('nope')).toBeNull();
    expect(devices.collections).toEqual([]);
    expect(() => devices.profileOf({ id: 'x', name: 'X', profileId: 'nope', path: '/' })).toThrow('Unknown device profile nope');
    expect(devices.tableDir({ id: 'x', name: 'P', profileId: 'polyend-tracker', path: desk.root })).toBe(join(desk.root, 'Samples'));
    expect(profileById('serum')?.folder).toBe('');
  });
});

describe('sharing on the tablet', () => {
  it('writes into the app’s documents folder when the system cannot share', async () => {
    const { shareFiles } = await import('$lib/export/writing');
    const files = [
      { path: '1.wav', bytes: new Uint8Array([1]) },
      { path: '2.wav', bytes: new Uint8Array([2]) },
    ];
    expect(await shareFiles(files, 'My/Set')).toEqual({ where: 'On My iPad › Lumentide › My_Set' });
    expect(readFileSync(join(desk.root, 'My_Set', '2.wav'))).toEqual(Buffer.from([2]));
    expect(await shareFiles([{ path: 'Pad.wav', bytes: new Uint8Array([3]) }])).toEqual({ where: 'On My iPad › Lumentide' });
    expect(existsSync(join(desk.root, 'Pad.wav'))).toBe(true);
  });
});
