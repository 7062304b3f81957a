// The image worker: decodes pictures and rasterizes them off the page's thread.
import { decodeWithBitmaps, ImageRasterizer } from './raster';
import type { FromImageWorker, ToImageWorker } from './protocol';

interface WorkerScope {
  postMessage(message: FromImageWorker, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToImageWorker>) => void) | null;
}

const scope = self as unknown as WorkerScope;

const rasterizer = new ImageRasterizer({
  decode: decodeWithBitmaps,
  context(width, height) {
    const ctx = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
    if (ctx === null) throw new Error('The image worker has no 2-D canvas.');
    return ctx;
  },
  post: (message, transfer = []) => scope.postMessage(message, transfer),
  now: () => performance.now(),
});

scope.onmessage = (event) => void rasterizer.receive(event.data);
