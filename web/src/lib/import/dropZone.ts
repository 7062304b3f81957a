// Wires a drop zone to the import's drop handlers. Files dropped anywhere else on
// the page are refused, so a missed drop never makes the browser open the file in
// place of the page (and lose the table).
import { isPlugin } from '$lib/bridge/platform';
import type { ImportActions } from './actions';
import { dropState } from './dropState.svelte';

type DropHandlers = Pick<ImportActions, 'onDragOver' | 'onDragLeave' | 'onDropFiles'>;

/** Inside the plug-in, dropped files go to the plug-in and never reach the page: no zone there. */
export function dropZone(node: HTMLElement, actions: DropHandlers): { destroy(): void } {
  if (isPlugin) return { destroy() {} };
  const over = (event: DragEvent) => {
    event.stopPropagation();
    actions.onDragOver(event);
  };
  const leave = (event: DragEvent) => actions.onDragLeave(event);
  const drop = (event: DragEvent) => {
    event.stopPropagation();
    void actions.onDropFiles(event);
  };
  // Outside the zone: no drop, and no highlight left behind.
  const refuse = (event: DragEvent) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
    dropState.active = false;
  };
  const refuseDrop = (event: DragEvent) => {
    event.preventDefault();
    dropState.active = false;
  };
  const ended = () => (dropState.active = false);
  node.addEventListener('dragenter', over);
  node.addEventListener('dragover', over);
  node.addEventListener('dragleave', leave);
  node.addEventListener('drop', drop);
  window.addEventListener('dragover', refuse);
  window.addEventListener('drop', refuseDrop);
  window.addEventListener('dragend', ended);
  return {
    destroy() {
      node.removeEventListener('dragenter', over);
      node.removeEventListener('dragover', over);
      node.removeEventListener('dragleave', leave);
      node.removeEventListener('drop', drop);
      window.removeEventListener('dragover', refuse);
      window.removeEventListener('drop', refuseDrop);
      window.removeEventListener('dragend', ended);
      dropState.active = false;
    },
  };
}
