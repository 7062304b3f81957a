// The Image dialog's flow with a hand-driven worker: reading, decoding on either
// road, newest-request-wins rasterizing, the result and the import.
import { beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { ImageDialogState, unsupportedImage } from '$lib/image/imageDialog.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { FakePort, settle } from './fakes';

beforeAll(async () => {
  await init();
});

const png = () => new File([new Uint8Array(300000)], 'Sunset.v2.png', { type: 'image/png' });

function openDialog(overrides: { read?: (f: File) => Promise<Uint8Array>; decodeInPage?: (f: File) => Promise<ImageBitmap> } = {}) {
  const port = new FakePort();
  const lines: string[] = [];
  const state = new ImageDialogState(png(), 2048, {
    open: () => port,
    read: overrides.read ?? (async (f) => new Uint8Array(await f.arrayBuffer())),
    decodeInPage: overrides.decodeInPage,
    log: { info: (line: string) => lines.push(line) },
  });
  return { port, lines, state };
}

const grey = (lines: number, width: number) => Float32Array.from({ length: lines * width }, (_, i) => (i % width) / width);

describe('the Image dialog', () => {
  it('reads the file, has it decoded, asks for its lines and imports them', async () => {
    const { port, lines, state } = openDialog();
    expect(state.loadingText).toBe(' Loading Sunset.v2.png (0.3 MB)…');
    await state.open();
    expect(port.sent[0].type).toBe('load');
    const blob = (port.sent[0] as { blob: Blob }).blob;
    expect([blob.type, blob.size]).toEqual(['image/png', 300000]);
    expect(lines[0]).toMatch(/^Image Sunset\.v2\.png: read 0\.3 MB in \d+ ms$/);

    port.answer({ type: 'loaded', width: 2048, height: 1536, ms: 12.4, via: 'resize' });
    expect(lines[1]).toMatch(/^Image Sunset\.v2\.png: decoded 2048×1536 via resize in 12 ms \(\d+ ms since open\)$/);
    expect(port.lastLuma()).toEqual({ type: 'luma', req: 1, width: 2048, height: 64, orientation: 'rows' });

    state.request();
    state.flush();
    expect(state.result).toBeNull(); // no map yet: still loading
    port.answer({ type: 'luma', req: 1, map: grey(64, 2048), ms: 3 });
    expect(lines[2]).toMatch(/^Image Sunset\.v2\.png: rasterized in 3 ms \(\d+ ms round trip\)$/);
    state.request();
    state.flush();
    expect(state.result?.frames).toHaveLength(64);

    const table = new TableModel();
    table.load('Old', constantFrames(3, 2048));
    expect(state.importInto(table)).toBe('Imported 64 frames');
    expect([table.name, table.frameCount, table.canUndo]).toEqual(['Sunset.v2', 64, false]);

    state.close();
    expect(port.sent.at(-1)).toEqual({ type: 'close' });
    expect(port.terminated).toBe(true);
  });

  it('only the answer to the newest request counts', async () => {
    const { port, state } = openDialog();
    await state.open();
    port.answer({ type: 'loaded', width: 100, height: 100, ms: 1, via: 'full' });
    state.settings.orientation = 'columns';
    state.syncLuma();
    state.settings.seamless = 'mirror';
    state.syncLuma();
    state.syncLuma(); // nothing changed: no new request
    expect(port.sent.filter((m) => m.type === 'luma')).toHaveLength(3);
    expect(port.lastLuma()).toEqual({ type: 'luma', req: 3, width: 1024, height: 64, orientation: 'columns' });
    port.answer({ type: 'luma', req: 2, map: grey(64, 2048), ms: 1 });
    expect(state.map).toBeNull();
    port.answer({ type: 'luma', req: 3, map: grey(64, 1024), ms: 1 });
    expect(state.map).toMatchObject({ lines: 64, width: 1024 });
    // A map of another width than the settings ask for is not used.
    state.settings.frameSize = 512;
    state.request();
    state.flush();
    expect(state.result).toBeNull();
  });

  it('decodes on the page when the worker cannot, and says so when neither can', async () => {
    const bitmap = { width: 5, height: 5, close() {} } as unknown as ImageBitmap;
    const { port, state } = openDialog({ decodeInPage: async () => bitmap });
    await state.open();
    port.answer({ type: 'error', message: 'The source image could not be decoded.' });
    await settle();
    expect(port.sent.at(-1)).toEqual({ type: 'bitmap', bitmap });
    expect(state.error).toBeNull();

    const failing = openDialog({
      decodeInPage: async () => {
        throw new Error('no');
      },
    });
    await failing.state.open();
    failing.port.answer({ type: 'error', message: 'The source image could not be decoded.' });
    await settle();
    expect(failing.state.error).toBe(unsupportedImage);
  });

  it('shows a worker failure after the picture was ready, and a file that cannot be read', async () => {
    const { port, state } = openDialog();
    await state.open();
    port.answer({ type: 'loaded', width: 100, height: 100, ms: 1, via: 'resize' });
    port.answer({ type: 'error', message: 'out of memory' });
    expect(state.error).toBe('out of memory');

    const unreadable = openDialog({
      read: async () => {
        throw new Error('Couldn’t read “Sunset.v2.png”.');
      },
    });
    await unreadable.state.open();
    expect(unreadable.state.error).toBe('Couldn’t read “Sunset.v2.png”.');
    expect(unreadable.port.sent).toEqual([]);
  });

  it('too many frames ask nothing of the worker and say why', async () => {
    const { port, state } = openDialog();
    await state.open();
    port.answer({ type: 'loaded', width: 100, height: 100, ms: 1, via: 'resize' });
    state.settings.dims = 3;
    state.settings.axes = [
      { role: 'image', count: 64 },
      { role: 'contrast', count: 8 },
      { role: 'brightness', count: 4 },
    ];
    state.syncLuma();
    state.request();
    state.flush();
    expect(port.sent.filter((m) => m.type === 'luma')).toHaveLength(1);
    expect(state.result?.error).toBe('That makes 2048 frames; use fewer steps (at most 1024).');
  });

  it('inserting uses the table’s frame size and a row, only on row tables', () => {
    const { state } = openDialog();
    const table = new TableModel();
    table.load('Row', constantFrames(2, 512));
    state.settings.dims = 2;
    state.setTarget('insert', table);
    expect([state.target, state.settings.frameSize, state.settings.dims]).toEqual(['insert', 512, 1]);
    const grid = new TableModel();
    grid.load('Grid', constantFrames(4, 512), undefined, 2);
    expect(state.canInsert(grid)).toBe(false);
  });
});
