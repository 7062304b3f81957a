// Loading the module: one instance per page, download failures, and the
// fallback for servers that do not label the module application/wasm.
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { init, isLoaded, mipLength } from '$lib/lumencore';

const bytes = readFileSync(new URL('../../wasm/lumencore.wasm', import.meta.url));

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('init', () => {
  it('refuses operations before the module is loaded', () => {
    expect(isLoaded()).toBe(false);
    expect(() => mipLength(2048, 1)).toThrow('The wavetable library is not loaded: await init() first');
  });

  it('names the status when the download fails, and can be retried', async () => {
    const missing = new Response('gone', { status: 404, statusText: 'Not Found' });
    await expect(init(missing)).rejects.toThrow(/HTTP status 404 Not Found/);
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(null, { status: 503 })),
    );
    await expect(init('https://example.test/lumencore.wasm')).rejects.toThrow(/HTTP status 503/);
    expect(isLoaded()).toBe(false);
  });

  it('falls back to the downloaded bytes with a warning, and fetches once', async () => {
    const fetch = vi.fn(async () => new Response(bytes, { status: 200, headers: { 'Content-Type': 'application/octet-stream' } }));
    vi.stubGlobal('fetch', fetch);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const [first, second] = await Promise.all([init('https://example.test/lumencore.wasm'), init('https://example.test/lumencore.wasm')]);
    expect(first).toBe(second);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][0])).toContain('application/octet-stream');
    expect(first.mipLength(2048, 9)).toBe(8);
    expect(mipLength(2048, 1)).toBe(2048);

    // Once started, any later call returns the same exports at once.
    expect(await init()).toBe(first);
    expect(await init(new Response(null, { status: 500 }))).toBe(first);
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
