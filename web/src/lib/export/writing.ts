// Where export files go: a download in a browser, the save dialog in the
// desktop app, the share sheet (or the app's documents folder) on the tablet,
// and straight into folders through the desktop app's file functions.
import { isDesktopApp, isIPad } from '$lib/bridge/platform';
import { isSafeExportPath, safeFileBase, type ExportFile } from '$lib/devices';
import { joinFolderPath } from '$lib/library/folderBackend';
import { platform, type FileFilter } from '$lib/platform';

/** What a finished save tells: where the file went, when that is worth saying. */
export interface Saved {
  where?: string;
}

export type PageSetting = 'browser' | 'desktop' | 'tablet';

export const pageSetting = (): PageSetting => (isIPad ? 'tablet' : isDesktopApp ? 'desktop' : 'browser');

export const downloadRevokeMs = 1000;

/** Downloads the bytes under the name (the browser's own download). */
export function downloadFile(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), downloadRevokeMs);
}

/** The parent folder of a path (before the last "/" or "\"), or empty. */
const parentOf = (path: string) => path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'), 0));

/** Writes the files under the folder (replacing files of the same names); answers their relative paths. */
export async function writeExportFiles(folder: string, files: readonly ExportFile[]): Promise<string[]> {
  const bad = files.find((file) => !isSafeExportPath(file.path));
  if (bad !== undefined) throw new Error(`“${bad.path}” isn’t a file name that can be written.`);
  for (const file of files) {
    const path = joinFolderPath(folder, file.path);
    const parent = parentOf(path);
    if (parent !== '') await platform.makeFolder(parent);
    await platform.writeFile(path, file.bytes);
  }
  return files.map((file) => file.path);
}

const documentsTrail = 'On My iPad › Lumentide';

/** The tablet app: the share sheet, or the app's documents folder when sharing isn't possible. False when cancelled. */
export async function shareFiles(files: readonly ExportFile[], folder?: string): Promise<Saved | false> {
  const shared = files.map(
    (file) =>
      new File([file.bytes as Uint8Array<ArrayBuffer>], file.path.split('/').pop() ?? file.path, {
        type: file.path.endsWith('.wav') ? 'audio/wav' : 'application/octet-stream',
      }),
  );
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  if (nav !== undefined && typeof nav.share === 'function' && nav.canShare?.({ files: shared }) === true) {
    try {
      await nav.share({ files: shared });
      return {};
    } catch (error) {
      if (error instanceof DOMException && error.name === 'AbortError') return false;
      // Anything else: keep the files in the app's documents folder instead.
    }
  }
  const documents = await platform.documentsFolder();
  const name = folder === undefined ? undefined : safeFileBase(folder);
  const target = name === undefined ? documents : joinFolderPath(documents, name);
  if (name !== undefined) await platform.makeFolder(target);
  await writeExportFiles(target, files);
  return { where: name === undefined ? documentsTrail : `${documentsTrail} › ${name}` };
}

/** Saves one file: shared on the tablet, through the save dialog in the desktop app, downloaded in a browser. */
export async function saveFile(
  bytes: Uint8Array,
  name: string,
  filters: FileFilter[],
  setting: PageSetting = pageSetting(),
): Promise<Saved | false> {
  if (setting === 'tablet') return shareFiles([{ path: name, bytes }]);
  if (setting === 'desktop') {
    const path = await platform.saveDialog({ defaultPath: name, filters });
    if (path === null) return false;
    await platform.writeFile(path, bytes);
    return {};
  }
  downloadFile(bytes, name);
  return {};
}
