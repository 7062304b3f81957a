// Native file dialogs through the plug-in: "pick" out, "picked" back.
import { base64ToBytes } from './base64';
import { onPluginMessage, postToPlugin, type PluginMessage } from './channel';

let pickCounter = 0;

/** The extensions of an accept text: dotted items only, without the dot, lower case, in order. */
export function acceptExtensions(accept: string): string[] {
  return accept
    .split(',')
    .map((item) => item.trim())
    .filter((item) => item.startsWith('.'))
    .map((item) => item.slice(1).toLowerCase());
}

interface PickedEntry {
  name?: unknown;
  data?: unknown;
}

function decodeFiles(files: unknown): File[] {
  if (!Array.isArray(files)) throw new Error('The plug-in sent no file list.');
  return files.map((entry: PickedEntry) => {
    if (typeof entry?.name !== 'string' || typeof entry.data !== 'string') {
      throw new Error('The plug-in sent a file without a name or data.');
    }
    const bytes = base64ToBytes(entry.data);
    return new File([bytes as BlobPart], entry.name);
  });
}

/**
 * Asks the plug-in for its native file dialog. Resolves with the chosen files
 * (an empty list when cancelled); rejects when the answer cannot be decoded.
 */
export function pickFilesViaHost(accept: string, multiple: boolean): Promise<File[]> {
  pickCounter += 1;
  const id = pickCounter;
  const extensions = acceptExtensions(accept);
  return new Promise<File[]>((resolve, reject) => {
    const stop = onPluginMessage('picked', (message: PluginMessage) => {
      if (message.id !== id) return;
      stop();
      try {
        resolve(decodeFiles(message.files));
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
    postToPlugin({ type: 'pick', id, extensions, multiple });
  });
}
