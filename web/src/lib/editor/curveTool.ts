// The curve tool's base: the frames its handles reshape. The curve is always laid
// on the base, so handles can be dragged again and again; the base is taken anew
// (and the handles reset) whenever the frames, focus, targets or region change
// from outside the tool. Page-wide, like the handles; page thread only.
import type { Frame, TableModel } from '$lib/table';
import { defaultHandles } from './curves';
import type { CurveStore } from './curveStore.svelte';
import type { Region } from './handles';
import type { Bounds } from './limits';
import { targetFrames, type FrameMap } from './targets';

const sameRegion = (a: Region | null, b: Region | null): boolean => a === b || (a !== null && b !== null && a.a === b.a && a.b === b.b);

export class CurveToolState {
  base: FrameMap = new Map();
  /** What the tool last wrote into each target (its base until it writes). */
  written: FrameMap = new Map();
  private selected = -1;
  private region: Region | null | undefined = undefined;

  /** Whether the table moved on since the tool last looked: then its base is stale. */
  stale(table: TableModel, region: Region | null): boolean {
    if (this.region === undefined || !sameRegion(this.region, region) || this.selected !== table.selected) return true;
    const targets = table.targets;
    if (targets.length !== this.written.size) return true;
    const frames = table.frames;
    return targets.some((i) => frames[i] === undefined || this.written.get(i) !== frames[i]);
  }

  /** The base becomes the current frames and the handles go back to the defaults. */
  rebase(table: TableModel, curve: CurveStore, region: Region | null): void {
    this.base = targetFrames(table);
    this.written = this.base;
    this.selected = table.selected;
    this.region = region;
    curve.handles = defaultHandles(curve.mode, region);
  }

  /** Rebases when stale; returns whether it did. */
  sync(table: TableModel, curve: CurveStore, bounds: Bounds): boolean {
    if (!this.stale(table, bounds.region)) return false;
    this.rebase(table, curve, bounds.region);
    return true;
  }

  /** Records the targets' frames as the tool's own writing (after it changed them). */
  wroteFrom(table: TableModel): void {
    this.written = targetFrames(table);
  }

  /** The focused frame's base. */
  focusedBase(table: TableModel): Frame | undefined {
    return this.base.get(table.selected) ?? table.current;
  }
}

export const curveToolState = new CurveToolState();
