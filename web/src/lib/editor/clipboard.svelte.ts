// The page's frame clipboard: one copied wave for the whole page (not the system
// clipboard), empty at start. Page thread only.
import { resampleTable } from '$lib/lumencore';
import type { Frame } from '$lib/table';

export class FrameClipboard {
  frame = $state.raw<Frame | null>(null);

  get empty(): boolean {
    return this.frame === null;
  }

  copy(frame: Frame): void {
    this.frame = frame.slice();
  }

  /** A fresh copy of the wave at `size` samples, resampled spectrally when its length differs. */
  pasteAt(size: number): Frame | null {
    const frame = this.frame;
    if (frame === null) return null;
    return frame.length === size ? frame.slice() : resampleTable(frame, frame.length, size);
  }
}

export const frameClipboard = new FrameClipboard();
