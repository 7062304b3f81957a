// What the export dialog keeps between visits, and the sphere played into the SWN.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadCollections, loadExportSettings, saveExportSettings } from '$lib/export/settings';
import { exportTargetIds } from '$lib/export/targets';
import { playIntoSwn, swnLeadIn, type TransferContext } from '$lib/export/swnTransfer';
import { loadLibrary } from '../support/tables';
import { memoryStorage } from '../library/folderDesktop';

beforeAll(loadLibrary);
afterEach(() => vi.unstubAllGlobals());

function storage(values: Record<string, string>) {
  const s = memoryStorage();
  for (const [k, v] of Object.entries(values)) s.setItem(`lumentide.${k}`, v);
  vi.stubGlobal('localStorage', s);
  return s;
}

describe('stored settings', () => {
  it.each([
    [undefined, { target: 'lumentide', location: {} }],
    ['nonsense', { target: 'lumentide', location: {} }],
    ['{"target":"gone","location":{"deluge":"abc","x":3}}', { target: 'lumentide', location: { deluge: 'abc' } }],
    ['{"target":"vital","location":[]}', { target: 'vital', location: {} }],
  ])('%s', (stored, settings) => {
    storage(stored === undefined ? {} : { export: stored });
    expect(loadExportSettings(exportTargetIds)).toEqual(settings);
  });

  it('keeps the choices and drops unreadable linked folders', () => {
    const s = storage({ devices: '[{"id":"a","name":"Deluge","profileId":"deluge","path":"/c"},{"id":"b"},7]' });
    expect(loadCollections()).toEqual([{ id: 'a', name: 'Deluge', profileId: 'deluge', path: '/c' }]);
    saveExportSettings({ target: 'deluge', location: { deluge: 'ask' } });
    expect(JSON.parse(s.getItem('lumentide.export') ?? '')).toEqual({ target: 'deluge', location: { deluge: 'ask' } });
    storage({ devices: '{' });
    expect(loadCollections()).toEqual([]);
  });
});

describe('playing into the SWN', () => {
  function fakeContext() {
    const log: string[] = [];
    const source = {
      buffer: null as { duration: number; data?: Float32Array } | null,
      onended: null as (() => void) | null,
      connect: () => log.push('connect'),
      start: (at: number) => log.push(`start ${at}`),
      stop: () => log.push('stop'),
    };
    const context = {
      currentTime: 10,
      destination: {},
      resume: async () => void log.push('resume'),
      close: async () => void log.push('close'),
      createBuffer: (channels: number, length: number, rate: number) => {
        log.push(`buffer ${channels} ${length} ${rate}`);
        return { duration: length / rate, copyToChannel: (data: Float32Array) => (source.buffer = { duration: length / rate, data }) };
      },
      createBufferSource: () => source,
    };
    return { context: context as unknown as TransferContext, log, source, finish: () => source.onended?.() };
  }

  it('plays 110,592 samples once, from 0.25 s after the press, and follows the progress', async () => {
    const fake = fakeContext();
    const frames = Array.from({ length: 27 }, (_, i) => new Float32Array(512).fill(i / 27));
    const transfer = await playIntoSwn(frames, () => fake.context);
    expect(fake.log).toEqual(['resume', 'buffer 1 110592 44100', 'connect', `start ${10 + swnLeadIn}`]);
    expect(transfer.progress()).toBe(0);
    (fake.context as { currentTime: number }).currentTime = 10 + swnLeadIn + 110592 / 44100 / 2;
    expect(transfer.progress()).toBeCloseTo(0.5, 6);
    (fake.context as { currentTime: number }).currentTime = 100;
    expect(transfer.progress()).toBe(1);
    transfer.stop();
    expect(transfer.progress()).toBe(0);
    fake.finish();
    await transfer.done;
    expect(fake.log.at(-1)).toBe('close');
  });

  it('refuses anything but 27 waves of 512 samples', async () => {
    await expect(playIntoSwn([new Float32Array(512)], () => fakeContext().context)).rejects.toThrow(
      'A sphere needs 27 waves of 512 samples.',
    );
  });
});
