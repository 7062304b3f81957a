// The Export button: the table written for the chosen target, to the chosen
// place. Answers true when the export finished (the dialog closes) and false
// when the user cancelled a dialog on the way (the dialog stays open). Any
// failure is thrown for the dialog to report.
import { exportForProfile, type DeviceShape, type ExportFile } from '$lib/devices';
import type { FileFilter } from '$lib/platform';
import type { Frame } from '$lib/table/frames';
import { genericExportFile, type GenericOptions } from './generic';
import type { DeviceCollection } from './settings';
import type { ExportTarget } from './targets';
import type { PageSetting, Saved } from './writing';
import { plural } from '$lib/text/plural';

export const folderOfFilesText = 'This format is a folder of files, which needs the desktop app.';

/** Why the target cannot be exported in this setting (said as soon as it is chosen), or null when it can. */
export function exportRefusal(target: ExportTarget, setting: PageSetting): string | null {
  return target.profile?.format === 'z-files' && setting === 'browser' ? folderOfFilesText : null;
}

export interface ExportTable {
  name: string;
  frames: Frame[];
  frameSize: number;
  rows: number;
  layers: number;
  shape: DeviceShape;
}

export interface ExportJob {
  target: ExportTarget;
  /** The linked folder that is the location, or null ("Choose a location"). */
  folder: DeviceCollection | null;
  /** The Name field as typed. */
  name: string;
  table: ExportTable;
  generic: GenericOptions;
}

export interface ExportWays {
  setting: PageSetting;
  notify(text: string): void;
  runBusy<T>(label: string, fn: () => T | Promise<T>): Promise<T>;
  saveFile(bytes: Uint8Array, name: string, filters: FileFilter[]): Promise<Saved | false>;
  shareFiles(files: readonly ExportFile[], folder?: string): Promise<Saved | false>;
  folderDialog(title: string): Promise<string | null>;
  writeExportFiles(folder: string, files: readonly ExportFile[]): Promise<string[]>;
  send(folder: DeviceCollection, frames: Frame[], name: string, shape: DeviceShape): Promise<string[]>;
}

const towards = (saved: Saved) => (saved.where !== undefined && saved.where !== '' ? ` to ${saved.where}` : '');
const extensionOf = (path: string) => (path.includes('.') ? path.slice(path.lastIndexOf('.') + 1) : '');
const lastPart = (path: string) =>
  path
    .split(/[/\\]/)
    .filter((p) => p !== '')
    .pop() ?? path;

export async function runExport(job: ExportJob, ways: ExportWays): Promise<boolean> {
  const { target, table } = job;
  const name = job.name.trim() !== '' ? job.name.trim() : table.name;

  if (job.folder !== null) {
    const folder = job.folder;
    const paths = await ways.runBusy(`Sending to ${folder.name}…`, () => ways.send(folder, table.frames, name, table.shape));
    ways.notify(`Saved to ${folder.name}: ${paths.length === 1 ? paths[0] : plural(paths.length, 'file')}`);
    return true;
  }

  if (target.profile !== undefined) {
    const refusal = exportRefusal(target, ways.setting);
    if (refusal !== null) throw new Error(refusal);
    const files = exportForProfile(table.frames, name, target.profile, table.shape);
    if (files.length === 1) {
      const [file] = files;
      const saved = await ways.runBusy(`Exporting ${file.path}…`, () =>
        ways.saveFile(file.bytes, file.path, [{ name: target.label, extensions: [extensionOf(file.path)] }]),
      );
      if (saved === false) return false;
      ways.notify(`Exported ${file.path}${towards(saved)}`);
      return true;
    }
    const count = files.length;
    if (ways.setting === 'tablet') {
      const saved = await ways.runBusy(`Exporting ${plural(count, 'file')}…`, () => ways.shareFiles(files, name));
      if (saved === false) return false;
      ways.notify(`Exported ${plural(count, 'file')}${towards(saved)}`);
      return true;
    }
    const folder = await ways.folderDialog(`Choose where to put the ${target.label} files`);
    if (folder === null) return false;
    await ways.runBusy(`Writing ${plural(count, 'file')}…`, () => ways.writeExportFiles(folder, files));
    ways.notify(`Exported ${plural(count, 'file')} to ${lastPart(folder)}`);
    return true;
  }

  const file = genericExportFile(table, job.name.trim(), job.generic);
  const saved = await ways.runBusy(`Exporting ${file.name}…`, () =>
    ways.saveFile(file.bytes, file.name, [{ name: target.label, extensions: ['wav'] }]),
  );
  if (saved === false) return false;
  ways.notify(`Exported ${file.name}${towards(saved)}`);
  return true;
}
