// The chosen colour scheme, resolved against the system's dark preference, which is
// followed live. Page thread only.
import { readPref, writePref } from './prefs';
import { defaultTheme, resolveTheme, systemChoice } from './themes';

const darkQuery = '(prefers-color-scheme: dark)';

function darkMedia(): MediaQueryList | null {
  try {
    return typeof matchMedia === 'function' ? matchMedia(darkQuery) : null;
  } catch {
    return null;
  }
}

export class ThemeStore {
  choice = $state(defaultTheme);
  /** Assumed dark where media queries are not available. */
  systemDark = $state(true);
  resolved = $derived(resolveTheme(this.choice, this.systemDark));

  constructor() {
    this.choice = readPref('theme') ?? defaultTheme;
    const media = darkMedia();
    if (media !== null) {
      this.systemDark = media.matches;
      media.addEventListener?.('change', (event) => {
        this.systemDark = event.matches;
        if (this.choice === systemChoice) this.apply();
      });
    }
  }

  /** Writes the resolved theme into the root element's `data-theme`. */
  apply(): void {
    if (typeof document === 'undefined') return;
    document.documentElement.setAttribute('data-theme', this.resolved);
  }

  set(id: string): void {
    this.choice = id;
    this.apply();
    writePref('theme', id);
  }
}

export const themeStore = new ThemeStore();

export function applyTheme(): void {
  themeStore.apply();
}
