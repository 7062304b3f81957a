// Media queries the shell follows live: the portrait layout and reduced motion.

export const portraitQuery = '(max-width: 900px) and (orientation: portrait)';
const reducedMotionQuery = '(prefers-reduced-motion: reduce)';
const coarseQuery = '(pointer: coarse)';

function follow(query: string, set: (matches: boolean) => void): void {
  if (typeof matchMedia !== 'function') return;
  try {
    const list = matchMedia(query);
    set(list.matches);
    list.addEventListener?.('change', (e) => set(e.matches));
  } catch {
    // No media queries: the defaults stay.
  }
}

class MediaStore {
  portrait = $state(false);
  reducedMotion = $state(false);
  coarse = $state(false);

  constructor() {
    follow(portraitQuery, (m) => (this.portrait = m));
    follow(reducedMotionQuery, (m) => (this.reducedMotion = m));
    follow(coarseQuery, (m) => (this.coarse = m));
  }
}

export const media = new MediaStore();
