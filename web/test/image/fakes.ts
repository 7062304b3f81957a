// Stand-ins for the browser's image decoding, canvases and the image worker.
import type { FromImageWorker, ToImageWorker } from '$lib/image/protocol';
import type { HeldImage, RasterEnv } from '$lib/image/raster';
import type { ImageWorkerPort } from '$lib/image/workerPort';

export interface FakeImage {
  width: number;
  height: number;
  closed: boolean;
  close(): void;
}

export function fakeImage(width: number, height: number): FakeImage & HeldImage {
  const image: FakeImage = {
    width,
    height,
    closed: false,
    close() {
      image.closed = true;
    },
  };
  return image as unknown as FakeImage & HeldImage;
}

/** A 2-D context that records its drawing and answers every pixel with `rgba`. */
export function fakeContext(width: number, height: number, rgba: [number, number, number, number], calls: string[]) {
  return {
    fillStyle: '',
    imageSmoothingEnabled: false,
    imageSmoothingQuality: 'low',
    fillRect: (...a: number[]) => calls.push(`fillRect ${a.join(',')}`),
    translate: (x: number, y: number) => calls.push(`translate ${x},${y}`),
    rotate: (r: number) => calls.push(`rotate ${r.toFixed(4)}`),
    drawImage: (_: unknown, ...a: number[]) => calls.push(`drawImage ${a.join(',')}`),
    getImageData: () => {
      const data = new Uint8ClampedArray(width * height * 4);
      for (let i = 0; i < data.length; i += 4) data.set(rgba, i);
      return { data };
    },
  };
}

export function fakeEnv(options: { decode?: RasterEnv['decode']; rgba?: [number, number, number, number] } = {}) {
  const posted: FromImageWorker[] = [];
  const calls: string[] = [];
  const env: RasterEnv = {
    decode: options.decode ?? (async () => ({ image: fakeImage(2048, 1536), via: 'resize' })),
    context: (w, h) => fakeContext(w, h, options.rgba ?? [255, 0, 0, 255], calls) as unknown as CanvasRenderingContext2D,
    post: (message) => posted.push(message),
    now: () => 0,
  };
  return { env, posted, calls };
}

/** An image worker port whose answers the test gives by hand. */
export class FakePort implements ImageWorkerPort {
  onmessage: ((message: FromImageWorker) => void) | null = null;
  readonly threaded = true;
  sent: ToImageWorker[] = [];
  terminated = false;

  post(message: ToImageWorker): void {
    this.sent.push(message);
  }

  terminate(): void {
    this.terminated = true;
  }

  answer(message: FromImageWorker): void {
    this.onmessage?.(message);
  }

  /** The last luma request sent. */
  lastLuma(): Extract<ToImageWorker, { type: 'luma' }> {
    const luma = this.sent.filter((m) => m.type === 'luma');
    if (luma.length === 0) throw new Error('no luma request was sent');
    return luma.at(-1) as Extract<ToImageWorker, { type: 'luma' }>;
  }
}

/** Waits until the queued promise callbacks and timers of the moment have run. */
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
