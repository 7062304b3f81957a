// The page's end of the image worker. A real worker with an off-screen canvas
// where the browser has both; otherwise (or when the worker's script cannot be
// started) the same rasterizer runs on the page with a canvas element, so
// pictures still import, only without leaving the page's thread.
import type { FromImageWorker, ToImageWorker } from './protocol';
import { decodeWithBitmaps, ImageRasterizer, type HeldImage, type RasterEnv } from './raster';

export interface ImageWorkerPort {
  post(message: ToImageWorker, transfer?: Transferable[]): void;
  /** Ends the worker; nothing arrives afterwards. */
  terminate(): void;
  onmessage: ((message: FromImageWorker) => void) | null;
  /** True when the work runs on a worker thread. */
  readonly threaded: boolean;
}

/** Workers with off-screen canvases are available. */
export function canUseImageWorker(): boolean {
  return typeof Worker === 'function' && typeof OffscreenCanvas === 'function';
}

/** Decodes a picture through an image element, for browsers without `createImageBitmap`. */
export async function decodeWithElement(blob: Blob): Promise<HeldImage> {
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    if (img.naturalWidth === 0) throw new Error('The image has no pixels.');
    return img;
  } finally {
    URL.revokeObjectURL(url);
  }
}

function pageEnv(deliver: (message: FromImageWorker) => void): RasterEnv {
  return {
    async decode(blob) {
      if (typeof createImageBitmap === 'function') return decodeWithBitmaps(blob);
      return { image: await decodeWithElement(blob), via: 'full' };
    },
    context(width, height) {
      if (typeof document === 'undefined') throw new Error('There is no canvas to read the image with.');
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d', { willReadFrequently: true });
      if (ctx === null) throw new Error('There is no canvas to read the image with.');
      return ctx;
    },
    post: deliver,
    now: () => performance.now(),
  };
}

/** The rasterizer on the page's thread, answering like a worker (never synchronously). */
export class InPageImagePort implements ImageWorkerPort {
  onmessage: ((message: FromImageWorker) => void) | null = null;
  readonly threaded = false;
  #closed = false;
  #rasterizer = new ImageRasterizer(
    pageEnv((message) => {
      setTimeout(() => {
        if (!this.#closed) this.onmessage?.(message);
      }, 0);
    }),
  );

  post(message: ToImageWorker): void {
    if (!this.#closed) void this.#rasterizer.receive(message);
  }

  terminate(): void {
    if (this.#closed) return;
    this.#rasterizer.receive({ type: 'close' });
    this.#closed = true;
  }
}

/** A real worker; if its script fails to start before it answered, it hands over to the page's rasterizer. */
class ThreadedImagePort implements ImageWorkerPort {
  onmessage: ((message: FromImageWorker) => void) | null = null;
  #worker: Worker | null;
  #fallback: InPageImagePort | null = null;
  // What was sent before the worker first answered, to hand over on a failed start.
  #unanswered: ToImageWorker[] | null = [];

  constructor(worker: Worker) {
    this.#worker = worker;
    worker.onmessage = (event: MessageEvent<FromImageWorker>) => {
      this.#unanswered = null;
      this.onmessage?.(event.data);
    };
    worker.onerror = (event) => {
      if (this.#unanswered === null) return;
      event.preventDefault();
      console.warn(`Image worker failed to start (${event.message || 'no message'}); reading the image on the page instead`);
      this.#handOver();
    };
  }

  get threaded(): boolean {
    return this.#fallback === null;
  }

  #handOver(): void {
    const pending = this.#unanswered ?? [];
    this.#unanswered = null;
    this.#worker?.terminate();
    this.#worker = null;
    const fallback = new InPageImagePort();
    fallback.onmessage = (message) => this.onmessage?.(message);
    this.#fallback = fallback;
    for (const message of pending) fallback.post(message);
  }

  post(message: ToImageWorker, transfer: Transferable[] = []): void {
    if (this.#fallback !== null) {
      this.#fallback.post(message);
      return;
    }
    this.#unanswered?.push(message);
    this.#worker?.postMessage(message, transfer);
  }

  terminate(): void {
    this.#worker?.terminate();
    this.#worker = null;
    this.#fallback?.terminate();
    this.onmessage = null;
  }
}

/** Starts an image worker: on its own thread where possible, else on the page. */
export function openImageWorker(): ImageWorkerPort {
  if (canUseImageWorker()) {
    try {
      return new ThreadedImagePort(new Worker(new URL('./imageWorker.ts', import.meta.url), { type: 'module', name: 'image' }));
    } catch (error) {
      console.warn('Image worker unavailable; reading images on the page', error);
    }
  }
  return new InPageImagePort();
}
