// The Image dialog's state: the picture held by the image worker, the brightness
// map it answered last, the settings (not stored) and the frames made from them,
// recomputed at most once per animation frame. Page thread only.
import { megabytes, readFileBytes, stripExtension } from '$lib/import/files';
import { countText, layoutSize, maxLayoutFrames, tooManyFrames } from '$lib/sample/axes';
import { FrameScheduler } from '$lib/work/frameScheduler';
import { errorText, failedResult, guardedSteps, type DialogResult } from '$lib/sample/result';
import { canInsertInto, chooseTarget, placeResult, type DialogTarget } from '$lib/sample/target';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { imageFrameSteps } from './frames';
import type { FromImageWorker } from './protocol';
import { imageLineCount, imageSettings, lineWidth, type ImageSettings, type LumaMap, type Orientation } from './settings';
import { decodeWithElement, openImageWorker, type ImageWorkerPort } from './workerPort';

export const unsupportedImage = 'This image format isn’t supported. Try PNG, JPEG or WebP.';

export interface ImageDialogDeps {
  open?: () => ImageWorkerPort;
  read?: (file: File) => Promise<Uint8Array>;
  /** Decodes the file on the page (the road when the worker cannot). */
  decodeInPage?: (file: File) => Promise<ImageBitmap>;
  log?: Pick<Console, 'info'>;
}

/** Decodes a file through an image element and makes a bitmap of it. */
export async function decodeImageInPage(file: File): Promise<ImageBitmap> {
  return createImageBitmap(await decodeWithElement(file));
}

interface LumaRequest {
  req: number;
  width: number;
  height: number;
  orientation: Orientation;
  sentAt: number;
}

export class ImageDialogState {
  readonly file: File;
  settings: ImageSettings = $state() as ImageSettings;
  target = $state<DialogTarget>('replace');
  shownLayer = $state(0);
  /** The worker holds the picture. */
  ready = $state(false);
  /** The picture's size as decoded. */
  size = $state.raw<{ width: number; height: number } | null>(null);
  /** A failure that stops the dialog (reading, decoding, rasterizing). */
  error = $state<string | null>(null);
  map = $state.raw<LumaMap | null>(null);
  result = $state.raw<DialogResult | null>(null);
  #port: ImageWorkerPort;
  #read: (file: File) => Promise<Uint8Array>;
  #decodeInPage: (file: File) => Promise<ImageBitmap>;
  #log: Pick<Console, 'info'>;
  #openedAt = performance.now();
  #nextReq = 0;
  #requested: LumaRequest | null = null;
  #scheduler: FrameScheduler<{ settings: ImageSettings; map: LumaMap | null }>;
  #closed = false;

  constructor(file: File, tableFrameSize: number, deps: ImageDialogDeps = {}) {
    this.file = file;
    this.settings = imageSettings({ frameSize: tableFrameSize });
    this.#read = deps.read ?? readFileBytes;
    this.#decodeInPage = deps.decodeInPage ?? decodeImageInPage;
    this.#log = deps.log ?? console;
    this.#scheduler = new FrameScheduler(({ settings, map }) => this.#computeSteps(settings, map));
    this.#port = (deps.open ?? openImageWorker)();
    this.#port.onmessage = (message) => this.#receive(message);
  }

  /** Reads the file and hands it to the worker. */
  async open(): Promise<void> {
    const started = performance.now();
    let bytes: Uint8Array;
    try {
      bytes = await this.#read(this.file);
    } catch (error) {
      this.error = errorText(error);
      return;
    }
    if (this.#closed) return;
    this.#log.info(
      `Image ${this.file.name}: read ${(bytes.length / 1048576).toFixed(1)} MB in ${Math.round(performance.now() - started)} ms`,
    );
    this.#port.post({ type: 'load', blob: new Blob([bytes as Uint8Array<ArrayBuffer>], { type: this.file.type }) });
  }

  #receive(message: FromImageWorker): void {
    if (this.#closed) return;
    switch (message.type) {
      case 'loaded':
        this.#log.info(
          `Image ${this.file.name}: decoded ${message.width}×${message.height} via ${message.via} in ${Math.round(message.ms)} ms (${Math.round(performance.now() - this.#openedAt)} ms since open)`,
        );
        this.size = { width: message.width, height: message.height };
        this.ready = true;
        this.syncLuma();
        break;
      case 'luma': {
        const asked = this.#requested;
        if (asked === null || message.req !== asked.req) return;
        this.#log.info(
          `Image ${this.file.name}: rasterized in ${Math.round(message.ms)} ms (${Math.round(performance.now() - asked.sentAt)} ms round trip)`,
        );
        this.map = { data: message.map, lines: asked.height, width: asked.width };
        this.error = null;
        break;
      }
      case 'error':
        if (this.ready) this.error = message.message;
        else void this.#decodeOnPage();
        break;
    }
  }

  /** The worker could not decode the picture: decode it here and hand the bitmap over. */
  async #decodeOnPage(): Promise<void> {
    try {
      const bitmap = await this.#decodeInPage(this.file);
      if (this.#closed) {
        bitmap.close();
        return;
      }
      this.#port.post({ type: 'bitmap', bitmap }, [bitmap]);
    } catch {
      this.error = unsupportedImage;
    }
  }

  /** Asks for a new brightness map when the line width, line count or orientation changed. */
  syncLuma(): void {
    const { settings } = this;
    const width = lineWidth(settings);
    const height = imageLineCount(settings);
    const orientation = settings.orientation;
    if (!this.ready || this.#closed || layoutSize(settings.dims, settings.axes) > maxLayoutFrames) return;
    const last = this.#requested;
    if (last !== null && last.width === width && last.height === height && last.orientation === orientation) return;
    const req = ++this.#nextReq;
    this.#requested = { req, width, height, orientation, sentAt: performance.now() };
    this.#port.post({ type: 'luma', req, width, height, orientation });
  }

  /** Reads the settings and the map (so an effect calling it follows them) and schedules the frames. */
  request(): void {
    this.#scheduler.push({ settings: $state.snapshot(this.settings) as ImageSettings, map: this.map });
  }

  flush(): void {
    this.#scheduler.flush();
  }

  /** The frames for these settings, one per step; null while the map does not fit them. */
  *#computeSteps(settings: ImageSettings, map: LumaMap | null): Generator<void, void, undefined> {
    const size = layoutSize(settings.dims, settings.axes);
    if (size > maxLayoutFrames) this.result = failedResult(tooManyFrames(size));
    else if (map === null || map.lines !== imageLineCount(settings) || map.width !== lineWidth(settings)) this.result = null;
    else this.result = yield* guardedSteps(() => imageFrameSteps(map.data, settings));
  }

  canInsert(table: TableModel): boolean {
    return canInsertInto(table, this.settings.dims);
  }

  setTarget(target: DialogTarget, table: TableModel): void {
    if (chooseTarget(target, table, this.settings)) this.target = target;
  }

  /** Lines of the picture in use, for the note while loading. */
  get lines(): number {
    return imageLineCount(this.settings);
  }

  /** Puts the frames into the table and answers the toast's text, or null when there is nothing to import. */
  importInto(table: TableModel): string | null {
    const result = this.result;
    if (result === null || !placeResult(result, this.target, table, stripExtension(this.file.name))) return null;
    return `Imported ${countText(result.cols, result.rows, result.layers)}`;
  }

  /** The status line while the picture loads. */
  get loadingText(): string {
    return ` Loading ${this.file.name} (${megabytes(this.file.size)})…`;
  }

  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    this.#scheduler.close();
    this.#port.post({ type: 'close' });
    this.#port.terminate();
  }
}
