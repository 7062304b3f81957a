// Start-up marks: the milliseconds between the steps of the boot sequence,
// logged once the first frame is on screen.

export const startupMarkNames = [
  'script',
  'logging',
  'wasm',
  'app code',
  'mounted',
  'effects',
  'idle',
  'window api',
  'background',
  'shown',
  'first frame',
] as const;

export type StartupMark = (typeof startupMarkNames)[number];

export class StartupClock {
  #last = 0;
  #marks: [StartupMark, number][] = [];
  #now: () => number;

  constructor(now: () => number = () => performance.now()) {
    this.#now = now;
  }

  /** Records a mark with the time since the previous one (the first: since the page began). */
  mark(name: StartupMark): void {
    const now = this.#now();
    this.#marks.push([name, now - this.#last]);
    this.#last = now;
  }

  /** "Startup (ms): script 12, logging 1, …; total 345". */
  text(): string {
    const parts = this.#marks.map(([name, ms]) => `${name} ${Math.round(ms)}`);
    return `Startup (ms): ${parts.join(', ')}; total ${Math.round(this.#last)}`;
  }
}

/** The desktop window's background from the theme's --bg, when it is a six-digit hex colour. */
export function windowBackground(bg: string): string | null {
  const value = bg.trim();
  return /^#[0-9a-fA-F]{6}$/.test(value) ? value : null;
}
