// PLACEHOLDER for the import entry points the shell calls (the New menu, the
// open shortcut and drops). The import engineer replaces this file.

export const audioAccept = 'audio/*,.wav,.wave,.aif,.aiff,.mp3,.m4a,.aac,.flac,.ogg,.caf';
export const imageAccept = 'image/*,.png,.jpg,.jpeg,.webp,.gif,.bmp';
export const tableAccept = `.wt,${audioAccept}`;
export const importAccept = `${tableAccept},${imageAccept}`;

/** A recording waiting for the Sample dialog. */
export interface SampleSource {
  name: string;
  sampleRate: number;
  samples: Float32Array;
}

export async function handleImportFiles(_files: File[]): Promise<void> {}

export async function pickAndImport(_accept: string = importAccept, _multiple = true): Promise<void> {}

export async function importSample(): Promise<void> {}

/**
 * The drop handler of the page's main area, for drag-over, drag-leave and
 * drop. Until imports exist it only keeps the browser from opening a dropped
 * file in place of the page.
 */
export function onDropFiles(event: DragEvent): void {
  if (event.type === 'dragover' || event.type === 'drop') event.preventDefault();
}
