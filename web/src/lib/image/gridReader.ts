// Reads one picture as a grid of frames for the Morph dialog: its lines
// top-down, one line per frame, with the default image settings.
import type { Frame } from '$lib/table/frames';
import { imageToFrames } from './frames';
import type { FromImageWorker } from './protocol';
import { imageSettings, lineWidth } from './settings';
import { openImageWorker, type ImageWorkerPort } from './workerPort';

interface PendingRead {
  req: number;
  resolve: (map: Float32Array) => void;
  reject: (error: Error) => void;
}

/** The text of reads still waiting when the reader is closed. */
export const readerClosed = 'The image reader was closed.';

export class ImageGridReader {
  readonly file: File;
  #port: ImageWorkerPort | null;
  #ready: Promise<void>;
  #settle: { resolve: () => void; reject: (error: Error) => void } | null = null;
  #pending: PendingRead[] = [];
  #nextReq = 0;

  constructor(file: File, open: () => ImageWorkerPort = openImageWorker) {
    this.file = file;
    this.#ready = new Promise((resolve, reject) => (this.#settle = { resolve, reject }));
    // A reader nobody asks is not an unhandled failure; `grid` reports it.
    this.#ready.catch(() => {});
    const port = open();
    this.#port = port;
    port.onmessage = (message) => this.#receive(message);
    port.post({ type: 'load', blob: file });
  }

  #receive(message: FromImageWorker): void {
    switch (message.type) {
      case 'loaded':
        this.#settle?.resolve();
        this.#settle = null;
        break;
      case 'luma': {
        const at = this.#pending.findIndex((read) => read.req === message.req);
        if (at >= 0) this.#pending.splice(at, 1)[0].resolve(message.map);
        break;
      }
      case 'error':
        if (this.#settle !== null) {
          this.#settle.reject(new Error(`${this.file.name}: ${message.message}`));
          this.#settle = null;
        } else {
          // An error answers the request in progress: the oldest one still waiting.
          this.#pending.shift()?.reject(new Error(message.message));
        }
        break;
    }
  }

  /** The picture as `cols` × `rows` frames of `frameSize` samples. */
  async grid(cols: number, rows: number, frameSize: number): Promise<Frame[]> {
    await this.#ready;
    const settings = imageSettings({
      frameSize,
      flip: true,
      dims: 2,
      axes: [
        { role: 'image', count: cols },
        { role: 'image', count: rows },
        { role: 'contrast', count: 1 },
      ],
    });
    const width = lineWidth(settings);
    const height = cols * rows;
    const map = await new Promise<Float32Array>((resolve, reject) => {
      const port = this.#port;
      if (port === null) {
        reject(new Error(readerClosed));
        return;
      }
      const req = ++this.#nextReq;
      this.#pending.push({ req, resolve, reject });
      port.post({ type: 'luma', req, width, height, orientation: 'rows' });
    });
    return imageToFrames(map, settings).frames;
  }

  /** Ends the worker; reads still waiting (also for the image itself) fail. */
  close(): void {
    const port = this.#port;
    if (port === null) return;
    this.#port = null;
    port.post({ type: 'close' });
    port.terminate();
    const closed = new Error(readerClosed);
    this.#settle?.reject(closed);
    this.#settle = null;
    for (const read of this.#pending.splice(0)) read.reject(closed);
  }
}
