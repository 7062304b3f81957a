// The channel's module state and plug-in flag are read at load, so each case
// installs a window first and then loads fresh modules.
import { afterEach, describe, expect, it, vi } from 'vitest';

type Bridge = typeof import('$lib/bridge');

interface FakeWindow {
  __LUMENTIDE_PLUGIN__?: unknown;
  ipc?: { postMessage(text: string): void };
  __ltPlugin?: { receive(message: unknown): void };
}

async function loadWith(flag: unknown, withIpc = true): Promise<{ bridge: Bridge; posted: string[]; win: FakeWindow }> {
  const posted: string[] = [];
  const win: FakeWindow = { __LUMENTIDE_PLUGIN__: flag };
  if (withIpc) win.ipc = { postMessage: (text: string) => void posted.push(text) };
  vi.stubGlobal('window', win);
  vi.resetModules();
  const bridge = await import('$lib/bridge');
  return { bridge, posted, win };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('plug-in flag', () => {
  it.each([
    [true, true],
    ['true', false],
    [1, false],
    [undefined, false],
  ])('flag %j gives plug-in mode %s', async (flag, plugin) => {
    const { bridge, win } = await loadWith(flag);
    expect(bridge.isPlugin).toBe(plugin);
    expect(win.__ltPlugin !== undefined).toBe(plugin);
  });
});

describe('posting', () => {
  it('posts compact JSON in creation order, and gated posts only after the gate opens', async () => {
    const { bridge, posted } = await loadWith(true);
    bridge.postWhenReady({ type: 'table', name: 'lost' });
    bridge.postToPlugin({ type: 'tick' });
    bridge.openReadyGate();
    bridge.postWhenReady({ type: 'param', name: 'position', value: 0.25 });
    expect(posted).toEqual(['{"type":"tick"}', '{"type":"param","name":"position","value":0.25}']);
  });

  it('does nothing without the web view channel', async () => {
    const { bridge } = await loadWith(true, false);
    expect(() => bridge.postToPlugin({ type: 'tick' })).not.toThrow();
  });
});

describe('receive', () => {
  it('runs handlers in order, lets one unregister itself, and keeps going after one throws', async () => {
    const { bridge, win } = await loadWith(true);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    bridge.onPluginMessage('live', () => {
      seen.push('first');
      throw new Error('broken view');
    });
    const stop = bridge.onPluginMessage('live', () => {
      seen.push('second');
      stop();
    });
    bridge.onPluginMessage('live', (m) => void seen.push(`third ${String(m.value)}`));
    win.__ltPlugin?.receive({ type: 'live', value: 3 });
    win.__ltPlugin?.receive({ type: 'live', value: 4 });
    win.__ltPlugin?.receive({ type: 'unknown' });
    expect(seen).toEqual(['first', 'second', 'third 3', 'first', 'third 4']);
    expect(console.error).toHaveBeenCalledTimes(2);
  });
});

describe('echo cache', () => {
  it('drops positions within 1e-6 of the last exchanged value and synth settings with equal contents', async () => {
    const { bridge } = await loadWith(true);
    bridge.seedEchoCache({ synth: { b: 1, a: 2 }, position: [0.5, 0, 1] });
    expect(bridge.isParamEcho('position', 0.5000004)).toBe(true);
    expect(bridge.isParamEcho('position', 0.500002)).toBe(false);
    expect(bridge.isParamEcho('positionZ', 1)).toBe(true);
    expect(bridge.isSynthEcho({ a: 2, b: 1 })).toBe(true);
    expect(bridge.isSynthEcho({ a: 3, b: 1 })).toBe(false);
  });

  it('keeps the synth text when a seed has no synth', async () => {
    const { bridge } = await loadWith(true);
    bridge.seedEchoCache({ synth: { a: 1 }, position: [0, 0, 0] });
    bridge.seedEchoCache({ position: [1, 1, 1] });
    expect(bridge.echoCache.synth).toBe('{"a":1}');
    expect(bridge.echoCache.params.get('positionY')).toBe(1);
  });

  it('skips positions that are not numbers', async () => {
    const { bridge } = await loadWith(true);
    bridge.seedEchoCache({ position: [0.25, 0.5, 0.75] });
    bridge.seedEchoCache({ position: [null, 'x', Number.NaN] as unknown as number[] });
    bridge.seedEchoCache({ position: 'bad' as unknown as number[] });
    expect([...bridge.echoCache.params.values()]).toEqual([0.25, 0.5, 0.75]);
  });
});

describe('pickFilesViaHost', () => {
  const audioAccept = 'audio/*,.wav,.wave,.aif,.aiff,.mp3,.m4a,.aac,.flac,.ogg,.caf';

  it('asks for dotted extensions without dots and resolves only the request with the matching id', async () => {
    const { bridge, posted, win } = await loadWith(true);
    const first = bridge.pickFilesViaHost(audioAccept, true);
    const second = bridge.pickFilesViaHost('.wav, .WT', false);
    expect(posted.map((t) => JSON.parse(t))).toEqual([
      { type: 'pick', id: 1, extensions: ['wav', 'wave', 'aif', 'aiff', 'mp3', 'm4a', 'aac', 'flac', 'ogg', 'caf'], multiple: true },
      { type: 'pick', id: 2, extensions: ['wav', 'wt'], multiple: false },
    ]);
    let firstDone = false;
    void first.then(() => (firstDone = true));
    win.__ltPlugin?.receive({ type: 'picked', id: 2, files: [{ data: 'AQID', name: 'a.wt' }] });
    const files = await second;
    expect(files.map((f) => f.name)).toEqual(['a.wt']);
    expect([...new Uint8Array(await files[0].arrayBuffer())]).toEqual([1, 2, 3]);
    await Promise.resolve();
    expect(firstDone).toBe(false);
    win.__ltPlugin?.receive({ type: 'picked', id: 1, files: [] });
    expect(await first).toEqual([]);
  });

  it('rejects instead of hanging when the answer cannot be decoded', async () => {
    const { bridge, win } = await loadWith(true);
    const pick = bridge.pickFilesViaHost('.wav', false);
    win.__ltPlugin?.receive({ type: 'picked', id: 1, files: [{ data: '%%%not base64', name: 'x.wav' }] });
    await expect(pick).rejects.toThrow();
    const again = bridge.pickFilesViaHost('.wav', false);
    win.__ltPlugin?.receive({ type: 'picked', id: 2, files: 'nothing' });
    await expect(again).rejects.toThrow('The plug-in sent no file list.');
  });
});
