// Dialog previews through the page audio engine: a result plays scanning across
// it at note 48, or held on one cell.
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import type { Frame } from '$lib/table/frames';

export const previewNote = 48;

export function startPreview(frames: Frame[], rows: number): void {
  if (frames.length === 0) return;
  audioEngine.startPreview(frames, rows, previewNote).catch((error: unknown) => console.warn('Audio failed to start', error));
}

/** Holds the preview on a position (starting it when it is not playing), or resumes scanning with null. */
export function holdPreview(cell: { x: number; y: number } | null, frames: Frame[], rows: number): void {
  audioEngine.holdPreview(cell);
  if (cell !== null && !audioEngine.previewing) startPreview(frames, rows);
}
