// The frame editor's visible window of the cycle, page-wide (the shell shows it and
// offers "Fit"). Page thread only; not stored across page loads.
import { zoomedBelow, type ZoomWindow } from './geometry';

export class EditorZoom implements ZoomWindow {
  x0 = $state(0);
  x1 = $state(1);
  readonly span = $derived(this.x1 - this.x0);
  readonly zoomed = $derived(this.x1 - this.x0 < zoomedBelow);
  /** How many times the cycle is magnified. */
  readonly factor = $derived(1 / (this.x1 - this.x0));

  set(win: ZoomWindow): void {
    this.x0 = win.x0;
    this.x1 = win.x1;
  }

  fit(): void {
    this.set({ x0: 0, x1: 1 });
  }
}

export const editorZoom = new EditorZoom();
