// The Sample dialog's texts: the line under the overview and its log line.
import type { Selection } from './soundParts';
import { plural } from '$lib/text/plural';

const seconds = (value: number): string => value.toFixed(2);

/**
 * "88,200 samples · 44100 Hz · 2.00s · using 0.00–2.00s (skipping 1.00s of silence) · 64 snapshots":
 * the skipped time only when above 0.01 s, the snapshots only for the snapshot methods.
 */
export function metaLine(
  length: number,
  rate: number,
  selection: Pick<Selection, 'start' | 'end' | 'skippedSeconds'>,
  snapshots: number | null,
): string {
  let text = `${plural(length, 'sample', undefined, length.toLocaleString())} · ${rate} Hz · ${seconds(length / rate)}s · using ${seconds(selection.start / rate)}–${seconds(selection.end / rate)}s `;
  if (selection.skippedSeconds > 0.01) text += `(skipping ${seconds(selection.skippedSeconds)}s of silence) `;
  if (snapshots !== null) text += `· ${plural(snapshots, 'snapshot')}`;
  return text.trimEnd();
}

/** The page log's line when the dialog opens. */
export function openLogLine(name: string, length: number, method: string, scanMs: number, openMs: number): string {
  return `Sample dialog “${name}” (${plural(length, 'sample')}, mode ${method}): silence scan ${Math.round(scanMs)} ms, open ${Math.round(openMs)} ms`;
}
