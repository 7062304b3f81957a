// The table's name follows to the plug-in: "meta" with the name at once (before
// the effects that answer the plug-in's table run), then an effect for the
// page's life posts it again whenever it changes.
import { untrack } from 'svelte';
import { postToPlugin } from '$lib/bridge';
import { tableStore } from '$lib/table/tableModel.svelte';

let created = false;

/** Posts the name and creates the effect once; later calls do nothing. */
export function startMetaEffect(): void {
  if (created) return;
  created = true;
  let posted = untrack(() => tableStore.name);
  postToPlugin({ type: 'meta', name: posted });
  $effect.root(() => {
    $effect(() => {
      const name = tableStore.name;
      if (name === posted) return;
      posted = name;
      postToPlugin({ type: 'meta', name });
    });
  });
}
