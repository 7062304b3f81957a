import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('interface size inside the plug-in', () => {
  it('sends the size as "zoom", stores it, and re-sends a stored size other than 1 at start-up', async () => {
    const posted: string[] = [];
    const stored = new Map<string, string>([['lumentide.uiScale', '0.85']]);
    vi.stubGlobal('window', { __LUMENTIDE_PLUGIN__: true, ipc: { postMessage: (t: string) => void posted.push(t) } });
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    });
    vi.resetModules();
    const { applyUiScale, setUiScale, uiScaleStore } = await import('$lib/theme/uiScale.svelte');
    expect(uiScaleStore.value).toBe(0.85);
    await applyUiScale();
    await setUiScale(1.3);
    expect(posted).toEqual(['{"type":"zoom","scale":0.85}', '{"type":"zoom","scale":1.3}']);
    expect(stored.get('lumentide.uiScale')).toBe('1.3');
  });

  it('logs a size that cannot be applied as a warning', async () => {
    vi.resetModules();
    const { setDesktopZoom, setUiScale, uiScaleStore } = await import('$lib/theme/uiScale.svelte');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    setDesktopZoom(() => Promise.reject(new Error('no window')));
    await setUiScale(1.5);
    expect(uiScaleStore.value).toBe(1.5);
    expect(warn).toHaveBeenCalledWith('Couldn’t scale the interface', expect.any(Error));
  });
});
