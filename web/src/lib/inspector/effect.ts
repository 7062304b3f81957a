// The filter and phase slider: dragging applies the chosen attribute to the target
// frames live, from the frames as they were at the first move; letting go keeps the
// result as one undo step (none at amount 0) and the slider springs back to 0.
// Moves are coalesced: the newest amount wins and one computation runs at a time.
import { amountText, Attr, buildAttributes } from '$lib/build/attributes';
import { LatestRunner, type Schedule } from '$lib/build/latest';
import { applyAttr } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';

/** The effects the slider offers, in order. */
export const effectChoices: readonly number[] = [Attr.lowPass, Attr.highPass, Attr.bandPass, Attr.comb, Attr.dispersion, Attr.allPass];
export const defaultEffect = Attr.lowPass;

export function effectLabel(effect: number): string {
  return buildAttributes[effect]?.label ?? '';
}

export function effectTitle(effect: number, scope: string): string {
  return `Drag to apply ${effectLabel(effect).toLowerCase()} to ${scope}; let go to keep it (one undo step). It springs back so you can drag again to add more.`;
}

/** "drag to apply" at rest, else the side's wording and the strength. */
export function effectText(effect: number, amount: number): string {
  return amount === 0 ? 'drag to apply' : amountText(effect, amount);
}

interface Step {
  effect: number;
  amount: number;
}

export class EffectDrag {
  #table: TableModel;
  /** The targets' frames at the first move, by index. */
  #base: Map<number, Frame> | null = null;
  #shown: Step | null = null;
  #runner: LatestRunner<Step, void>;

  constructor(table: TableModel, schedule?: Schedule) {
    this.#table = table;
    this.#runner = new LatestRunner<Step, void>((step) => this.#show(step), () => {}, schedule);
  }

  get active(): boolean {
    return this.#base !== null;
  }

  /** A move of the slider to `amount`. */
  move(effect: number, amount: number): void {
    if (this.#base === null) {
      const frames = this.#table.frames;
      this.#base = new Map(this.#table.targets.filter((i) => i < frames.length).map((i) => [i, frames[i]]));
      this.#table.begin();
    }
    this.#runner.request({ effect, amount });
  }

  #show(step: Step): void {
    const base = this.#base;
    if (base === null) return;
    const live = new Map<number, Frame>();
    for (const [i, frame] of base) live.set(i, step.amount === 0 ? frame : applyAttr(frame, step.effect, step.amount));
    this.#table.setFramesLive(live);
    this.#shown = step;
  }

  /** Letting go at `amount`: keeps the frames as one undo step, or drops the edit at 0. */
  release(effect: number, amount: number): void {
    if (this.#base === null) return;
    this.#runner.cancel();
    const shown = this.#shown;
    if (shown === null || shown.effect !== effect || shown.amount !== amount) this.#show({ effect, amount });
    if (amount === 0) this.#table.discard();
    else this.#table.end();
    this.#base = null;
    this.#shown = null;
  }

  dispose(): void {
    this.#runner.dispose();
  }
}
