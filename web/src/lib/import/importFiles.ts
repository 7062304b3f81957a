// One file replaces the table; several add frames after the selected one.
import { fitsTableBudget, tableTooLarge } from '$lib/bridge/budget';
import { isPlugin } from '$lib/bridge/platform';
import { tableStore, type TableModel } from '$lib/table/tableModel.svelte';
import type { Frame } from '$lib/table/frames';
import { readFileBytes, stripExtension } from './files';
import { fitFramesToSize, importFile, recordingAsFrame } from './importFile';
import { isSampleSource, type SampleSource } from './types';

const byName = new Intl.Collator(undefined, { numeric: true });

/** Files in name order, numbers compared by value (wave2 before wave10). */
export function sortByName<T extends { name: string }>(files: readonly T[]): T[] {
  return files.slice().sort((a, b) => byName.compare(a.name, b.name));
}

function shapeText(table: TableModel): string {
  return table.is3D ? `a ${table.cols} × ${table.rows} × ${table.layers} volume` : `a ${table.cols} × ${table.rows} grid`;
}

/** Inside the plug-in, a table it would refuse is refused here, before the page takes it. */
function checkPluginBudget(frames: number, frameSize: number): void {
  if (isPlugin && !fitsTableBudget(frames * frameSize)) throw new Error(tableTooLarge);
}

/**
 * Imports the files into `table`. One file: frames replace the table (no undo
 * step) and raw audio is returned for the Sample dialog. Several files: each
 * file's frames (raw audio as one frame) are brought to the table's frame size
 * and inserted after the selected frame as one undo step; any failure inserts
 * nothing. Several files go only into a single-row table.
 */
export async function importFiles(files: readonly File[], table: TableModel = tableStore): Promise<SampleSource | undefined> {
  if (files.length === 0) return undefined;
  if (files.length === 1) {
    const [file] = files;
    const result = await importFile(await readFileBytes(file), file.name);
    if (isSampleSource(result)) return result;
    checkPluginBudget(result.frames.length, result.frames[0].length);
    table.load(stripExtension(file.name), result.frames, undefined, result.rows ?? 1, result.layers ?? 1);
    return undefined;
  }
  if (table.is2D) {
    throw new Error(
      `Several files add frames to a single row, and this table is ${shapeText(table)}. ` +
        'Open one file to replace it, or make the table a row first.',
    );
  }
  const size = table.frameSize;
  const collected: Frame[] = [];
  for (const file of sortByName(files)) {
    const result = await importFile(await readFileBytes(file), file.name);
    if (isSampleSource(result)) collected.push(recordingAsFrame(result.samples, size));
    else collected.push(...fitFramesToSize(result.frames, size));
  }
  checkPluginBudget(table.frames.length + collected.length, size);
  if (collected.length > 0) table.insert(table.selected + 1, collected);
  return undefined;
}
