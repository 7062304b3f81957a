// The page-wide region and limits that constrain every edit of the frame editor and
// the harmonics tools. Page thread only; not stored across page loads.
import type { Frame } from '$lib/table';
import type { Handle, Region } from './handles';
import { applyLimitsWith, clampWith, levelHandles, templateLimits, type Bounds, type LimitTemplate } from './limits';

export class BoundsStore implements Bounds {
  /** The part of the cycle edits may change (a < b), or null for all of it. */
  region = $state.raw<Region | null>(null);
  /** The next drag in the editor sets the region. */
  selectingRegion = $state(false);
  limitOn = $state(false);
  upper = $state.raw<Handle[]>(levelHandles(1));
  lower = $state.raw<Handle[]>(levelHandles(-1));
  /** Each increase asks the frame editor to clip the target frames once. */
  clampRequest = $state(0);

  setRegion(region: Region | null): void {
    this.region = region;
    this.selectingRegion = false;
  }

  /** Limits on at ± p, 8 handles each. */
  enableLimits(p: number): void {
    this.upper = levelHandles(p);
    this.lower = levelHandles(-p);
    this.limitOn = true;
  }

  disableLimits(): void {
    this.limitOn = false;
  }

  /** Puts the template's handles, turns the limits on and asks for the targets to be clipped. */
  applyLimitTemplate(template: LimitTemplate): void {
    const { upper, lower } = templateLimits(template);
    this.upper = upper;
    this.lower = lower;
    this.limitOn = true;
    this.clampRequest += 1;
  }
}

export const boundsStore = new BoundsStore();

/** v clamped between the page's limits at phase x, or v itself with the limits off. */
export const clampToLimits = (v: number, x: number): number => clampWith(boundsStore, v, x);

/** The edit `next` of `base` clipped to the page's limits and confined to its region. */
export const applyLimits = (base: Frame, next: Frame, edge = false): Frame => applyLimitsWith(boundsStore, base, next, edge);
