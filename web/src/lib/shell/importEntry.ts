// The import entry points the shell calls: the New menu's file entries, the open
// shortcut and drops on the page's main area. They are the import's actions bound
// to the shell's toast, busy indicator, dialogs and drop highlight.
import { isPlugin } from '$lib/bridge/platform';
import { createImportActions } from '$lib/import/actions';
import { runBusy } from '$lib/ui/busy.svelte';
import { dialogs } from './dialogs.svelte';
import { notify } from '$lib/ui/toast.svelte';

export { audioAccept, imageAccept, importAccept, tableAccept } from '$lib/import/accept';
export type { SampleSource } from '$lib/import/types';

const actions = createImportActions({
  notify,
  runBusy,
  openImage: (file) => (dialogs.image = file),
  openSample: (source) => (dialogs.sample = source),
  setDropping: (on) => (dialogs.dropping = on),
});

export const { handleImportFiles, pickAndImport, importSample } = actions;

/** The drop handler of the page's main area, for drag-enter, drag-over, drag-leave and drop. */
export function onDropFiles(event: DragEvent): void {
  switch (event.type) {
    case 'dragenter':
    case 'dragover':
      actions.onDragOver(event);
      break;
    case 'dragleave':
      actions.onDragLeave(event);
      break;
    case 'drop':
      void actions.onDropFiles(event);
      break;
  }
}

// Files let go anywhere outside the main area would make the browser open them in
// place of the page, losing the table: such drops are refused.
if (typeof window !== 'undefined' && !isPlugin) {
  window.addEventListener('dragover', (event) => {
    if (event.defaultPrevented) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
  });
  window.addEventListener('drop', (event) => {
    if (!event.defaultPrevented) event.preventDefault();
    dialogs.dropping = false;
  });
}
