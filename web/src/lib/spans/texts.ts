// What the frame strip's chips and the span popover say about a span. Pure.
import type { SpanState } from './spans';
import { curveLabel, styleLabel, type SpanTransition } from './transition';

export interface ChipText {
  text: string;
  /** Shown with a "+" before the text. */
  plus: boolean;
  title: string;
}

export function chipText(a: number, b: number, state: SpanState, transition: SpanTransition): ChipText {
  const frames = `frames ${a + 1} to ${b + 1}`;
  switch (state) {
    case 'empty':
      return { text: 'Fill', plus: true, title: `Fill ${frames} by morphing between the keyframes` };
    case 'stale':
      return { text: 'Refill', plus: false, title: `A keyframe changed: refill ${frames}` };
    case 'edited':
      return { text: 'Edited', plus: false, title: `Frames between ${frames} were edited by hand · click for the transition` };
    default:
      return {
        text: `${styleLabel(transition.style)} · ${curveLabel(transition.curve)}`,
        plus: false,
        title: `Transition between ${frames} · click to change its timing and style`,
      };
  }
}

/** A chip click fills empty and stale spans at once; other chips open the popover. */
export const fillsOnClick = (state: SpanState) => state === 'empty' || state === 'stale';

export function popoverNote(state: SpanState): { text: string; warning: boolean } | null {
  switch (state) {
    case 'empty':
      return { text: 'Not filled yet.', warning: false };
    case 'stale':
      return { text: 'A keyframe has changed since this was filled.', warning: true };
    case 'edited':
      return { text: 'Frames in between were edited by hand. Refilling replaces them.', warning: true };
    default:
      return null;
  }
}

/** The popover's primary button: "Fill", "Refill", or none for a span that is filled. */
export function fillButtonText(state: SpanState): string | null {
  return state === 'empty' ? 'Fill' : state === 'filled' ? null : 'Refill';
}
