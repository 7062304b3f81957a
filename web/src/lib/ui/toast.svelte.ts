// The toast: one short message at the bottom of the page. It hides 2.6 s after
// the last message; a new message replaces the text and restarts the time.

export const toastMs = 2600;

export class ToastStore {
  text = $state('');
  /** Grows with every message, so that the same text shown twice still counts as new. */
  serial = $state(0);
  #timer: ReturnType<typeof setTimeout> | undefined;

  show(text: string): void {
    this.text = text;
    this.serial += 1;
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.text = '';
      this.#timer = undefined;
    }, toastMs);
  }

  hide(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.text = '';
  }
}

export const toastStore = new ToastStore();

/** Shows a toast. Panels and dialogs get this as their `notify` property. */
export function notify(text: string): void {
  toastStore.show(text);
}
