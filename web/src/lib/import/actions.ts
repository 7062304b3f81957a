// The shell's import entry points: open, drop and the New menu's file entries.
// They probe the files, route images to the Image dialog and raw audio to the
// Sample dialog, run the import inside the busy indicator and report by toast.
import { wasmMemoryBytes } from '$lib/lumencore';
import { tableStore, type TableModel } from '$lib/table/tableModel.svelte';
import { audioAccept, importAccept } from './accept';
import { decodeAudioFile } from './decode';
import { cloudHint, isImageFile, megabytes, pickFiles, probeFile, readFileBytes, stripExtension } from './files';
import { importFiles } from './importFiles';
import type { SampleSource } from './types';
import { plural } from '$lib/text/plural';

/** The drop highlight's text. */
export const dropHint = 'Drop WAV or .wt files (one replaces the table, several add frames) — or an image to turn into a table';

/** What the import needs from the shell. */
export interface ImportShell {
  notify(text: string): void;
  runBusy<T>(label: string, fn: () => T | Promise<T>): Promise<T>;
  /** Opens the Image dialog with the file. */
  openImage(file: File): void;
  /** Opens the Sample dialog with the recording. */
  openSample(source: SampleSource): void;
  /** Shows or hides the drop highlight. */
  setDropping(on: boolean): void;
  /** The page's log; the console when absent. */
  log?: Pick<Console, 'info' | 'error'>;
  /** The table imports go into; the page's table when absent. */
  table?: TableModel;
  /** Chooses files; `pickFiles` when absent. */
  pick?: (accept: string, multiple: boolean) => Promise<File[]>;
}

export interface ImportActions {
  handleImportFiles(files: readonly File[]): Promise<void>;
  pickAndImport(accept?: string, multiple?: boolean): Promise<void>;
  importSample(): Promise<void>;
  onDragOver(event: DragEvent): void;
  onDragLeave(event: DragEvent): void;
  onDropFiles(event: DragEvent): Promise<void>;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const sized = (file: File): string => `${file.name} (${megabytes(file.size)})`;

const carriesFiles = (event: DragEvent): boolean => Array.from(event.dataTransfer?.types ?? []).includes('Files');

export function createImportActions(shell: ImportShell): ImportActions {
  const log = shell.log ?? console;
  const table = shell.table ?? tableStore;
  const pick = shell.pick ?? pickFiles;

  async function handleImportFiles(files: readonly File[]): Promise<void> {
    if (files.length === 0) return;
    // Every file is probed at once; the first failure in the files' order is the one shown.
    const probes = await Promise.allSettled(files.map((file) => probeFile(file)));
    const failed = probes.find((probe): probe is PromiseRejectedResult => probe.status === 'rejected');
    if (failed !== undefined) {
      shell.notify(messageOf(failed.reason));
      return;
    }
    const image = files.find((file) => isImageFile(file));
    if (image !== undefined) {
      log.info(`Image import: ${sized(image)}`);
      shell.openImage(image);
      return;
    }
    log.info(`Import: ${files.map(sized).join(', ')}`);
    const one = files.length === 1;
    const label = one ? `Importing ${files[0].name}…` : `Importing ${plural(files.length, 'file')}…`;
    try {
      const source = await shell.runBusy(label, () => importFiles(files, table));
      log.info(`Import done; WASM heap ${megabytes(wasmMemoryBytes())}`);
      if (source !== undefined) shell.openSample(source);
      else shell.notify(one ? `Loaded ${files[0].name}` : `Added ${plural(files.length, 'file')}`);
    } catch (error) {
      log.error(`Import failed: ${messageOf(error)}${error instanceof Error && error.stack ? `\n${error.stack}` : ''}`);
      shell.notify(`Couldn’t import: ${messageOf(error)}`);
    }
  }

  async function pickAndImport(accept = importAccept, multiple = true): Promise<void> {
    let files: File[];
    try {
      files = await pick(accept, multiple);
    } catch (error) {
      shell.notify(`Couldn’t import: ${messageOf(error)}`);
      return;
    }
    await handleImportFiles(files);
  }

  async function importSample(): Promise<void> {
    try {
      const [file] = await pick(audioAccept, false);
      if (file === undefined) return;
      await probeFile(file);
      log.info(`From sample: ${sized(file)}`);
      const source = await shell.runBusy(`Decoding ${file.name}…`, async () => {
        const { sampleRate, samples } = await decodeAudioFile(await readFileBytes(file), file.name);
        log.info(`${plural(samples.length, 'sample')} at ${sampleRate} Hz; WASM heap ${megabytes(wasmMemoryBytes())}`);
        if (samples.length === 0) throw new Error(`“${file.name}” holds no audio.`);
        return { name: stripExtension(file.name), sampleRate, samples };
      });
      shell.openSample(source);
    } catch (error) {
      shell.notify(messageOf(error));
    }
  }

  function onDragOver(event: DragEvent): void {
    event.preventDefault();
    if (carriesFiles(event)) {
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
      shell.setDropping(true);
    }
  }

  function onDragLeave(event: DragEvent): void {
    if (event.relatedTarget === null) shell.setDropping(false);
  }

  async function onDropFiles(event: DragEvent): Promise<void> {
    event.preventDefault();
    shell.setDropping(false);
    const files = Array.from(event.dataTransfer?.files ?? []);
    if (files.length === 0) {
      if ((event.dataTransfer?.types.length ?? 0) > 0) shell.notify(`That file couldn’t be read. ${cloudHint}`);
      return;
    }
    await handleImportFiles(files);
  }

  return { handleImportFiles, pickAndImport, importSample, onDragOver, onDragLeave, onDropFiles };
}
