// Reading a picture as a grid of frames for morphs, through a hand-driven worker.
import { beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { ImageGridReader, readerClosed } from '$lib/image/gridReader';
import { FakePort, settle } from './fakes';

beforeAll(async () => {
  await init();
});

const file = () => new File([new Uint8Array([1, 2, 3])], 'Face.png', { type: 'image/png' });

/** `count` lines of `width` values: the top line a ramp, the others flat grey. */
function lines(count: number, width: number): Float32Array {
  return Float32Array.from({ length: count * width }, (_, i) => (i < width ? i / width : 0.5));
}

describe('ImageGridReader', () => {
  it('gives cols × rows frames from the lines, top-down', async () => {
    const port = new FakePort();
    const reader = new ImageGridReader(file(), () => port);
    expect(port.sent[0]).toMatchObject({ type: 'load', blob: { name: 'Face.png' } });
    const frames = reader.grid(3, 2, 256);
    port.answer({ type: 'loaded', width: 10, height: 10, ms: 1, via: 'resize' });
    await settle();
    expect(port.lastLuma()).toEqual({ type: 'luma', req: 1, width: 256, height: 6, orientation: 'rows' });
    port.answer({ type: 'luma', req: 1, map: lines(6, 256), ms: 1 });
    const got = await frames;
    expect(got).toHaveLength(6);
    expect(got[0]).toHaveLength(256);
    // The first frame is the top line; the flat lines normalize to silence.
    expect(Math.max(...got[0])).toBeCloseTo(1, 3);
    expect(got.slice(1).every((f) => f.every((v) => v === 0))).toBe(true);
  });

  it('answers each read by its request number', async () => {
    const port = new FakePort();
    const reader = new ImageGridReader(file(), () => port);
    port.answer({ type: 'loaded', width: 10, height: 10, ms: 1, via: 'full' });
    const a = reader.grid(2, 1, 256);
    const b = reader.grid(1, 1, 512);
    await settle();
    const [ra, rb] = port.sent.filter((m) => m.type === 'luma') as { req: number }[];
    const ramp = Float32Array.from({ length: 512 }, (_, x) => x / 511);
    port.answer({ type: 'luma', req: rb.req, map: ramp, ms: 1 });
    port.answer({ type: 'luma', req: ra.req, map: new Float32Array(512).fill(0.5), ms: 1 });
    expect((await b)[0]).toHaveLength(512);
    expect(await a).toHaveLength(2);
  });

  it('a picture the worker cannot decode fails with the file’s name', async () => {
    const port = new FakePort();
    const reader = new ImageGridReader(file(), () => port);
    port.answer({ type: 'error', message: 'The source image could not be decoded.' });
    await expect(reader.grid(2, 2, 256)).rejects.toThrow('Face.png: The source image could not be decoded.');
  });

  it('closing ends the worker and fails the reads still waiting', async () => {
    const port = new FakePort();
    const reader = new ImageGridReader(file(), () => port);
    const beforeLoad = reader.grid(2, 2, 256);
    port.answer({ type: 'loaded', width: 10, height: 10, ms: 1, via: 'resize' });
    await settle();
    const waiting = reader.grid(2, 2, 256);
    await settle();
    reader.close();
    await expect(beforeLoad).rejects.toThrow(readerClosed);
    await expect(waiting).rejects.toThrow(readerClosed);
    await expect(reader.grid(1, 1, 256)).rejects.toThrow(readerClosed);
    expect(port.sent.at(-1)).toEqual({ type: 'close' });
    expect(port.terminated).toBe(true);

    // Closed while the picture is still being decoded.
    const slow = new FakePort();
    const early = new ImageGridReader(file(), () => slow);
    const read = early.grid(1, 1, 256);
    early.close();
    await expect(read).rejects.toThrow(readerClosed);
  });

  it('a failed read reports the worker’s message', async () => {
    const port = new FakePort();
    const reader = new ImageGridReader(file(), () => port);
    port.answer({ type: 'loaded', width: 10, height: 10, ms: 1, via: 'resize' });
    const read = reader.grid(2, 2, 256);
    await settle();
    port.answer({ type: 'error', message: 'out of memory' });
    await expect(read).rejects.toThrow('out of memory');
  });
});
