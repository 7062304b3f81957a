// The image worker's work, with stand-ins for decoding and the canvas.
import { describe, expect, it } from 'vitest';
import { lumaOf, ImageRasterizer } from '$lib/image/raster';
import { fakeEnv, fakeImage } from './fakes';

describe('the image worker', () => {
  it('holds a decoded picture and answers with its size, time and road', async () => {
    const { env, posted } = fakeEnv();
    const worker = new ImageRasterizer(env);
    await worker.receive({ type: 'load', blob: new Blob(['x']) });
    expect(posted).toEqual([{ type: 'loaded', width: 2048, height: 1536, ms: 0, via: 'resize' }]);
  });

  it('rasterizes rows by stretching the picture over the canvas, on black', async () => {
    const { env, posted, calls } = fakeEnv({ rgba: [255, 255, 255, 255] });
    const worker = new ImageRasterizer(env);
    worker.receive({ type: 'load', blob: new Blob(['x']) });
    // Sent before the picture is decoded: still answered after it, in order.
    await worker.receive({ type: 'luma', req: 7, width: 4, height: 3, orientation: 'rows' });
    expect(calls).toEqual(['fillRect 0,0,4,3', 'drawImage 0,0,4,3']);
    const answer = posted[1];
    expect(answer.type === 'luma' && [answer.req, answer.map.length, answer.map[5]]).toEqual([7, 12, 1]);
  });

  it('turns the picture a quarter clockwise for columns', async () => {
    const { env, calls } = fakeEnv();
    const worker = new ImageRasterizer(env);
    worker.receive({ type: 'bitmap', bitmap: fakeImage(10, 20) as unknown as ImageBitmap });
    await worker.receive({ type: 'luma', req: 1, width: 2048, height: 64, orientation: 'columns' });
    expect(calls).toEqual(['fillRect 0,0,2048,64', 'translate 2048,0', 'rotate 1.5708', 'drawImage 0,0,64,2048']);
  });

  it('does nothing for a request without a picture, and releases pictures it no longer holds', async () => {
    const { env, posted } = fakeEnv();
    const worker = new ImageRasterizer(env);
    await worker.receive({ type: 'luma', req: 1, width: 4, height: 4, orientation: 'rows' });
    expect(posted).toEqual([]);
    const first = fakeImage(1, 1);
    const second = fakeImage(2, 2);
    await worker.receive({ type: 'bitmap', bitmap: first as unknown as ImageBitmap });
    await worker.receive({ type: 'bitmap', bitmap: second as unknown as ImageBitmap });
    expect([first.closed, second.closed]).toEqual([true, false]);
    expect(posted.at(-1)).toEqual({ type: 'loaded', width: 2, height: 2, ms: 0, via: 'img' });
    await worker.receive({ type: 'close' });
    expect(second.closed).toBe(true);
  });

  it('answers failures with their message', async () => {
    const { env, posted } = fakeEnv({
      decode: async () => {
        throw new Error('The source image could not be decoded.');
      },
    });
    const worker = new ImageRasterizer(env);
    await worker.receive({ type: 'load', blob: new Blob(['x']) });
    await worker.receive({ type: 'bitmap', bitmap: fakeImage(3, 3) as unknown as ImageBitmap });
    await worker.receive({ type: 'luma', req: 2, width: 0, height: 4, orientation: 'rows' });
    await worker.receive({ type: 'luma', req: 3, width: 4096, height: 8192, orientation: 'rows' });
    expect(posted.filter((m) => m.type === 'error')).toEqual([
      { type: 'error', message: 'The source image could not be decoded.' },
      { type: 'error', message: 'Can’t rasterize the image to 0 × 4 values.' },
      { type: 'error', message: 'Can’t rasterize the image to 4096 × 8192 values.' },
    ]);
  });

  it('weighs red, green and blue as the eye does', () => {
    const luma = lumaOf(Uint8ClampedArray.from([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0]), 4);
    expect(Array.from(luma).map((v) => +v.toFixed(4))).toEqual([0.2126, 0.7152, 0.0722, 1]);
  });
});
