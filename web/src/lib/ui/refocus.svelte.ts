// `justRefocused`: true while the window is unfocused and for 400 ms after it
// regains the focus, or until the first pointer press after that (cleared on
// the next turn, so that press itself still sees it). Dialog backdrops, menus
// and popovers ignore outside presses while it holds, so the click that brings
// the window back does not close them.

export const refocusGraceMs = 400;

export class RefocusWatch {
  #focused = true;
  #until = 0;
  #clearing = false;
  #now: () => number;

  constructor(now: () => number = () => performance.now()) {
    this.#now = now;
  }

  blur(): void {
    this.#focused = false;
    this.#clearing = false;
  }

  focus(): void {
    if (this.#focused) return;
    this.#focused = true;
    this.#until = this.#now() + refocusGraceMs;
  }

  /**
   * A pointer press: the grace ends once this press has been handled (on the
   * next turn, or at once when another press comes first).
   */
  press(): void {
    if (this.#clearing) {
      this.#clear();
      return;
    }
    if (!this.#focused || this.#until === 0) return;
    this.#clearing = true;
    setTimeout(() => this.#clear(), 0);
  }

  #clear(): void {
    this.#clearing = false;
    this.#until = 0;
  }

  get active(): boolean {
    return !this.#focused || this.#now() < this.#until;
  }
}

const watch = new RefocusWatch();
let installed = false;

/** Follows the window focus (the platform's focus events) and pointer presses. */
export function installRefocusWatch(onFocusChange: (handler: (focused: boolean) => void) => () => void): void {
  if (installed || typeof window === 'undefined') return;
  installed = true;
  if (typeof document !== 'undefined' && !document.hasFocus()) watch.blur();
  const follow = (focused: boolean) => (focused ? watch.focus() : watch.blur());
  onFocusChange(follow);
  window.addEventListener('pointerdown', () => watch.press(), true);
}

export function justRefocused(): boolean {
  return watch.active;
}
