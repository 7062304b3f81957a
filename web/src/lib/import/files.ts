// The page's file functions: choosing files, probing and reading them, and names.
import { isIPad, isPlugin } from '$lib/bridge/platform';
import { pickFilesViaHost } from '$lib/bridge/pick';

export const cloudHint = 'If it’s stored in iCloud or another cloud drive, download it first (in Finder: right-click → Download Now).';

/** Files above this size are refused before they are read: their samples would not fit the library's memory. */
export const maxFileBytes = 256 * 1024 * 1024;

const probeBytes = 64;

/** A byte count as megabytes with one decimal, for log lines and messages. */
export function megabytes(bytes: number): string {
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

const unreadable = (name: string) => new Error(`Couldn’t read “${name}”. ${cloudHint}`);
const empty = (name: string) => new Error(`“${name}” is empty. ${cloudHint}`);

async function readSlice(file: File, end?: number): Promise<Uint8Array> {
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await (end === undefined ? file : file.slice(0, end)).arrayBuffer());
  } catch {
    throw unreadable(file.name);
  }
  if (bytes.length === 0) throw empty(file.name);
  return bytes;
}

/** Reads the first 64 bytes: fails when the file cannot be read or is empty. */
export function probeFile(file: File): Promise<Uint8Array> {
  return readSlice(file, probeBytes);
}

/** Reads the whole file, with the same failures as `probeFile`, and refuses files too large to import. */
export function readFileBytes(file: File): Promise<Uint8Array> {
  if (file.size > maxFileBytes) {
    return Promise.reject(
      new Error(`“${file.name}” is too large to import (${megabytes(file.size)}; the limit is ${megabytes(maxFileBytes)}).`),
    );
  }
  return readSlice(file);
}

/** The name without its last extension: a final dot stays unless something other than dots follows it. */
export function stripExtension(name: string): string {
  return name.replace(/\.[^.]+$/, '');
}

const imageExtension = /\.(png|jpe?g|webp|gif|bmp)$/i;

export function isImageFile(file: { name: string; type?: string }): boolean {
  return (file.type ?? '').startsWith('image/') || imageExtension.test(file.name);
}

/**
 * Lets the user choose files. Inside the plug-in the plug-in's own dialog is asked
 * for; elsewhere a file input. Resolves with an empty list when the choice is cancelled.
 */
export function pickFiles(accept: string, multiple = true): Promise<File[]> {
  if (isPlugin) return pickFilesViaHost(accept, multiple);
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = multiple;
    if (!isIPad) input.accept = accept;
    input.hidden = true;
    let settled = false;
    const finish = (files: File[]) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.append(input);
    input.click();
  });
}
