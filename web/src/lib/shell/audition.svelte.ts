// The audition state that the shell owns and binds into the audition bar, the
// Sound panel and the views. Page thread only.
import { startOctave, stepOctave } from '$lib/audition/positions';

export class AuditionStore {
  x = $state(0);
  y = $state(0);
  z = $state(0);
  /** Keep the audition position and the selected frame together. */
  follow = $state(true);
  octave = $state(startOctave);
  /** The on-screen keyboard is shown. */
  keyboard = $state(false);

  stepOctave(step: number): void {
    this.octave = stepOctave(this.octave, step);
  }

  setPositions(p: { x?: number; y?: number; z?: number }): void {
    if (p.x !== undefined) this.x = p.x;
    if (p.y !== undefined) this.y = p.y;
    if (p.z !== undefined) this.z = p.z;
  }
}

export const audition = new AuditionStore();
