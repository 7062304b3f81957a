// PLACEHOLDER for the plug-in session: the page's half of the exchange with the
// plug-in. Only the "error" handler exists so far; the plug-in session replaces
// this file.
import { isPlugin } from '$lib/bridge/platform';
import { onPluginMessage } from '$lib/bridge/channel';
import { nativeError } from './pluginStores.svelte';

export { livePosition, nativeError } from './pluginStores.svelte';

let started = false;

export function startPluginSession(): void {
  if (!isPlugin || started) return;
  started = true;
  onPluginMessage('error', (message) => {
    nativeError.message = typeof message.message === 'string' ? message.message : String(message.message ?? '');
    nativeError.version += 1;
  });
}
