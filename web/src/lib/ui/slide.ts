// Canvas redraws are held while a side panel slides, so the views redraw once
// at the end instead of on every frame. The canvas utilities install their
// hold and release here.

let hold: () => void = () => {};
let release: () => void = () => {};

export function setRedrawHold(holdRedraws: () => void, releaseRedraws: () => void): void {
  hold = holdRedraws;
  release = releaseRedraws;
}

export function holdViewRedraws(): void {
  hold();
}

export function releaseViewRedraws(): void {
  release();
}

/** How long a side panel slides, and when it switches state. */
export const slideMs = 200;
export const slideSwitchMs = 230;
export const slideEase = 'cubic-bezier(.45, 0, .25, 1)';
