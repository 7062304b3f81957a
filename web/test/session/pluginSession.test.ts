// The plug-in session: "ready" after the handlers, the tick, "init" with its
// table, settings and positions, "params", "table" and "error", and tables
// that do not make a table. (Effects do not run here: the "meta" stream and
// the echoes are shown in the browser tests.)
import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadPluginPage, type PluginPage } from './pluginWindow';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function started(): Promise<PluginPage> {
  const page = await loadPluginPage();
  page.session.startPluginSession();
  return page;
}

function tableOf(page: PluginPage, frames: number[][], rows = 1, layers = 1) {
  const flat = Float32Array.from(frames.flat());
  return { frameSize: frames[0].length, rows, layers, data: page.bridge.floatsToBase64(flat) };
}

const settings = {
  adsr: { a: 0.5, d: 0.2, s: 0.8, r: 0.25 },
  filter: { cutoff: 900, resonance: 0.3, type: 'lowpass' },
  tempo: 99,
};

describe('start', () => {
  it('posts "ready" once and then a "tick" every 33 ms; nothing outside the plug-in', async () => {
    vi.useFakeTimers();
    const page = await started();
    page.session.startPluginSession();
    expect(page.posted).toEqual(['{"type":"ready"}']);
    vi.advanceTimersByTime(33 * 3);
    expect(page.posted).toEqual(['{"type":"ready"}', '{"type":"tick"}', '{"type":"tick"}', '{"type":"tick"}']);
  });
});

describe('"init"', () => {
  it('loads the table, settings and positions, opens the gate and posts the name as "meta" once', async () => {
    const page = await started();
    const { tableStore } = page.tables;
    page.reply({
      type: 'init',
      name: 'Glass',
      position: [0.2, 0.7, 0.5],
      synth: settings,
      table: tableOf(
        page,
        [
          [0, 0.25, -0.25, 1],
          [1, 0.5, 0.5, 0],
          [0, 0, 0, 0],
          [2, 2, 2, 2],
        ],
        2,
      ),
    });
    expect(tableStore.name).toBe('Glass');
    expect([tableStore.frameCount, tableStore.rows, tableStore.layers, tableStore.frameSize]).toEqual([4, 2, 1, 4]);
    expect(Array.from(tableStore.frames[1])).toEqual([1, 0.5, 0.5, 0]);
    expect(tableStore.canUndo).toBe(false);
    expect(tableStore.fresh).toBe(false);
    expect(page.synth.synthSettings.adsr.a).toBe(0.5);
    expect(page.synth.synthSettings.filter).toEqual({ type: 'lowpass', cutoff: 900, resonance: 0.3 });
    expect(page.session.livePosition).toEqual({ x: 0.2, y: 0.7, z: 0.5, version: 1 });
    expect(page.bridge.readyGateOpen()).toBe(true);
    expect(page.bridge.echoCache.params.get('positionY')).toBe(0.7);
    expect(page.bridge.echoCache.synth).toBe(page.bridge.stableJson(settings));
    // The table as loaded, so that the page's sending it back is known as an echo.
    expect(page.bridge.isTableEcho(4, 2, 1, tableStore.frames)).toBe(true);

    // A second "init" (the host loaded a state) reloads all of it.
    page.reply({ type: 'init', name: 'Glass 2', position: [0, 0, 0], synth: settings, table: tableOf(page, [[1, 2]]) });
    expect(tableStore.name).toBe('Glass 2');
    expect(page.session.livePosition.version).toBe(2);
  });

  it.each<[string, Record<string, unknown> | null, string]>([
    ['frame size 0', { frameSize: 0, rows: 1, layers: 1, data: 'AACAPw==' }, '64 frames'],
    ['no data', { frameSize: 1, rows: 1, layers: 1 }, '64 frames'],
    ['data that is not base64', { frameSize: 1, rows: 1, layers: 1, data: '@@@' }, '64 frames'],
    ['less than one frame', { frameSize: 4, rows: 1, layers: 1, data: 'AACAPw==' }, '64 frames'],
    ['no table', null, '64 frames'],
    ['rows 0', { frameSize: 1, rows: 0, layers: 0, data: 'AACAPwAAAEA=' }, '2 × 1 × 1'],
    ['a grid that does not divide the frames', { frameSize: 1, rows: 2, layers: 2, data: 'AACAPwAAAEAAAEBA' }, '3 × 1 × 1'],
  ])('a table with %s is ignored or falls back to one row and layer', async (_, table, shape) => {
    const page = await started();
    const { tableStore } = page.tables;
    tableStore.load(
      'Start',
      Array.from({ length: 64 }, () => new Float32Array(8)),
    );
    page.reply({ type: 'init', name: 'X', position: [0, 0, 0], synth: settings, table });
    const now = tableStore.frameCount === 64 ? '64 frames' : `${tableStore.cols} × ${tableStore.rows} × ${tableStore.layers}`;
    expect(now).toBe(shape);
    expect(Number.isFinite(tableStore.cols)).toBe(true);
    // The rest of "init" still applies.
    expect(page.bridge.readyGateOpen()).toBe(true);
  });
});

describe('later replies', () => {
  it('"params" with positions only keeps the settings and moves the positions; nothing goes back', async () => {
    const page = await started();
    page.reply({ type: 'init', name: 'A', position: [0, 0, 0], synth: settings, table: tableOf(page, [[1, 2]]) });
    const before = page.posted.length;
    const snapshot = JSON.stringify(page.synth.synthSnapshot());
    page.reply({ type: 'params', position: [0.1, 0.2, 0.3] });
    expect(JSON.stringify(page.synth.synthSnapshot())).toBe(snapshot);
    expect(page.session.livePosition).toMatchObject({ x: 0.1, y: 0.2, z: 0.3 });
    expect(page.posted.slice(before)).toEqual([]);
  });

  it('"table" loads a table from a file; "error" goes to the native error store unchanged', async () => {
    const page = await started();
    page.reply({
      type: 'table',
      name: 'Dropped',
      table: tableOf(page, [
        [1, 2],
        [3, 4],
      ]),
    });
    expect(page.tables.tableStore.name).toBe('Dropped');
    expect(page.tables.tableStore.frameCount).toBe(2);
    page.reply({ type: 'error', message: 'That table’s frames don’t fit its shape.' });
    expect(page.session.nativeError).toEqual({ message: 'That table’s frames don’t fit its shape.', version: 1 });
  });
});
