// The table's name follows to the plug-in: an effect for the page's life that
// posts "meta" with the name at once and whenever it changes.
import { postToPlugin } from '$lib/bridge';
import { tableStore } from '$lib/table/tableModel.svelte';

let created = false;

/** Creates the effect once; later calls do nothing. */
export function startMetaEffect(): void {
  if (created) return;
  created = true;
  $effect.root(() => {
    $effect(() => {
      postToPlugin({ type: 'meta', name: tableStore.name });
    });
  });
}
