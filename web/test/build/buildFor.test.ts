import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildDevice, buildDevices, deviceLabel, deviceNote, readBuildFor, withDeviceShape, writeBuildFor } from '$lib/build/buildFor';
import { defaultBuildSettings } from '$lib/build/settings';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
    removeItem: (k: string) => void data.delete(k),
    data,
  };
}

afterEach(() => vi.unstubAllGlobals());

describe('Build for', () => {
  it('offers the profiles with a shape, labelled with their grid or volume', () => {
    expect(buildDevices().map(deviceLabel)).toEqual([
      'E352 / E370 (WaveEdit) (8 × 8)',
      'Piston Honda Mk III (8 × 8 × 8)',
      '4ms SWN (3 × 3 × 3)',
    ]);
  });

  it('explains the shape, with the profile’s build note', () => {
    expect(deviceNote(buildDevice('waveedit')!)).toBe(
      'E352 / E370 (WaveEdit) reads an 8 × 8 grid of 256-sample waves, so the shape is set for it.',
    );
    expect(deviceNote(buildDevice('piston-honda')!)).toBe(
      'Piston Honda Mk III reads a 8 × 8 × 8 volume of 256-sample waves, so the shape is set for it. Exports as the card set 1.wav–8.wav, one layer per file.',
    );
    expect(deviceNote(buildDevice('swn')!)).toMatch(
      /^4ms SWN reads a 3 × 3 × 3 volume of 512-sample waves, so the shape is set for it\. Each axis wraps/,
    );
  });

  it('sets the layout, the size and, for devices that normalise every wave, normalising', () => {
    const off = { ...defaultBuildSettings(), normalize: false, dims: 1 as const, cols: 64 };
    expect(withDeviceShape(off, buildDevice('swn')!)).toMatchObject({ dims: 3, cols: 3, rows: 3, layers: 3, normalize: true });
    expect(withDeviceShape(off, buildDevice('waveedit')!)).toMatchObject({ dims: 2, cols: 8, rows: 8, layers: 1, normalize: false });
  });

  it('keeps the choice under "lumentide.buildFor"; anything but a shaped profile reads as none', () => {
    const storage = memoryStorage({ 'lumentide.buildFor': 'swn' });
    vi.stubGlobal('localStorage', storage);
    expect(readBuildFor()).toBe('swn');
    writeBuildFor('piston-honda');
    expect(storage.data.get('lumentide.buildFor')).toBe('piston-honda');
    writeBuildFor('');
    expect(storage.data.get('lumentide.buildFor')).toBe('');
    expect(readBuildFor()).toBe('');
    for (const stored of ['serum', 'no-such-device', '{"id":"swn"}']) {
      storage.data.set('lumentide.buildFor', stored);
      expect(readBuildFor()).toBe('');
    }
  });

  it('reads as none when storage fails', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    });
    expect(readBuildFor()).toBe('');
    expect(() => writeBuildFor('swn')).not.toThrow();
  });
});
