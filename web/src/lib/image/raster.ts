// The image worker's work: decode a picture, hold it, and rasterize it to
// brightness values on request. The same code runs inside the worker (with an
// off-screen canvas) and on the page when workers or off-screen canvases are
// missing (with a canvas element).
import { decodeWidth, maxLumaValues, type DecodeRoad, type FromImageWorker, type ToImageWorker } from './protocol';

/** A decoded picture the canvas can draw. */
export type HeldImage = CanvasImageSource & { readonly width: number; readonly height: number; close?: () => void };

type Context2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

export interface RasterEnv {
  /** Decodes a file scaled to the working width, or at full size when scaling fails. */
  decode(blob: Blob): Promise<{ image: HeldImage; via: Exclude<DecodeRoad, 'img'> }>;
  /** A 2-D context of a fresh canvas of that size. */
  context(width: number, height: number): Context2D;
  post(message: FromImageWorker, transfer?: Transferable[]): void;
  now(): number;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Decoding with `createImageBitmap`: scaled to 2048 pixels wide (height in proportion), else at full size. */
export async function decodeWithBitmaps(blob: Blob): Promise<{ image: HeldImage; via: 'resize' | 'full' }> {
  try {
    const image = await createImageBitmap(blob, { resizeWidth: decodeWidth, resizeQuality: 'high' });
    return { image, via: 'resize' };
  } catch {
    return { image: await createImageBitmap(blob), via: 'full' };
  }
}

/** Brightness (Rec. 709 weights) of RGBA pixels as values 0..1. */
export function lumaOf(rgba: Uint8ClampedArray, count: number): Float32Array {
  const out = new Float32Array(count);
  for (let i = 0, p = 0; i < count; i++, p += 4) {
    out[i] = (0.2126 * rgba[p] + 0.7152 * rgba[p + 1] + 0.0722 * rgba[p + 2]) / 255;
  }
  return out;
}

function isSize(n: unknown): n is number {
  return typeof n === 'number' && Number.isInteger(n) && n >= 1;
}

export class ImageRasterizer {
  #env: RasterEnv;
  #held: HeldImage | null = null;
  // Messages are handled one after another, so a request sent after a load sees its image.
  #queue: Promise<void> = Promise.resolve();

  constructor(env: RasterEnv) {
    this.#env = env;
  }

  receive(message: ToImageWorker): Promise<void> {
    this.#queue = this.#queue.then(() => this.#handle(message));
    return this.#queue;
  }

  async #handle(message: ToImageWorker): Promise<void> {
    try {
      switch (message?.type) {
        case 'load': {
          const started = this.#env.now();
          const { image, via } = await this.#env.decode(message.blob);
          this.#hold(image);
          this.#env.post({ type: 'loaded', width: image.width, height: image.height, ms: this.#env.now() - started, via });
          break;
        }
        case 'bitmap':
          this.#hold(message.bitmap);
          this.#env.post({ type: 'loaded', width: message.bitmap.width, height: message.bitmap.height, ms: 0, via: 'img' });
          break;
        case 'luma':
          this.#luma(message.req, message.width, message.height, message.orientation);
          break;
        case 'close':
          this.#hold(null);
          break;
      }
    } catch (error) {
      this.#env.post({ type: 'error', message: messageOf(error) });
    }
  }

  #hold(image: HeldImage | null): void {
    if (this.#held !== null && this.#held !== image) this.#held.close?.();
    this.#held = image;
  }

  #luma(req: number, width: number, height: number, orientation: string): void {
    const image = this.#held;
    if (image === null) return;
    if (!isSize(width) || !isSize(height) || width * height > maxLumaValues) {
      throw new Error(`Can’t rasterize the image to ${width} × ${height} values.`);
    }
    const started = this.#env.now();
    const ctx = this.#env.context(width, height);
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, width, height);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    if (orientation === 'columns') {
      // Each canvas row holds one image column, left column first, read from the image's bottom up.
      ctx.translate(width, 0);
      ctx.rotate(Math.PI / 2);
      ctx.drawImage(image, 0, 0, height, width);
    } else {
      ctx.drawImage(image, 0, 0, width, height);
    }
    const map = lumaOf(ctx.getImageData(0, 0, width, height).data, width * height);
    this.#env.post({ type: 'luma', req, map, ms: this.#env.now() - started }, [map.buffer]);
  }
}
