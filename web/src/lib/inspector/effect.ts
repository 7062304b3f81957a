// The filter and phase slider: dragging applies the chosen attribute to the target
// frames live, from the frames as they were at the first move; letting go keeps the
// result as one undo step (none at amount 0) and the slider springs back to 0.
// Moves are coalesced: the newest amount wins, at most one computation per animation
// frame, each spread over frames a few frames' effects at a time. The frames are held
// in the library's memory for the drag, so each computation copies none of them in.
// A release whose frames are not ready lands over the next frames too.
import { amountText, Attr, buildAttributes } from '$lib/build/attributes';
import { holdFrames, type HeldFrames } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { keptWavePeak } from '$lib/views/peaks';
import { FrameScheduler, stepBudgetMs, type Schedule } from '$lib/work/frameScheduler';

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

const sameStep = (a: Step | null, b: Step | null) => a !== null && b !== null && a.effect === b.effect && a.amount === b.amount;

/** Samples computed per step of the work (about a millisecond's worth): 8 frames of 4096. */
const samplesPerStep = 32768;

/** Work a release does at once; the rest goes on over the next frames. */
const releaseBudgetMs = 12;

/**
 * Work per frame while a release lands: the page is still under the busy overlay,
 * so the work takes most of each frame, in tasks well under 50 ms.
 */
const landingBudgetMs = 30;

export class EffectDrag {
  #table: TableModel;
  /** The targets' frames at the first move, by index. */
  #base: Map<number, Frame> | null = null;
  /** The same frames in the module's memory, in the order of `#base`. */
  #held: HeldFrames | null = null;
  /** The table's frames as this drag last left them: another change means the table is no longer ours. */
  #published: readonly Frame[] | null = null;
  #shown: Step | null = null;
  /** The newest step asked for. */
  #asked: Step | null = null;
  /** A release whose frames are still being computed, and what to call when they land. */
  #landing: { step: Step; done: () => void } | null = null;
  #scheduler: FrameScheduler<Step>;

  /** `schedule` and `now` (the clock of the work's budget) are the scheduler's; tests pass their own. */
  constructor(table: TableModel, schedule?: Schedule, now?: () => number) {
    this.#table = table;
    this.#scheduler = new FrameScheduler<Step>((step) => this.#showSteps(step), { schedule, now });
  }

  /** A drag is in progress (not yet let go). */
  get active(): boolean {
    return this.#base !== null && this.#landing === null;
  }

  /** A move of the slider to `amount`. */
  move(effect: number, amount: number): void {
    // A release still landing comes first: the new drag starts from its result.
    if (this.#landing !== null) this.settle();
    if (this.#base === null) {
      const frames = this.#table.frames;
      const base = new Map(this.#table.targets.filter((i) => i < frames.length).map((i) => [i, frames[i]]));
      this.#held = base.size > 0 ? holdFrames([...base.values()]) : null;
      this.#base = base;
      this.#table.begin();
      this.#published = this.#table.frames;
    }
    this.#asked = { effect, amount };
    this.#scheduler.push(this.#asked);
  }

  /** Shows the targets at `step`, a few frames' effects per step. */
  *#showSteps(step: Step): Generator<void, void, undefined> {
    const base = this.#base;
    const held = this.#held;
    if (base === null) return;
    const indices = [...base.keys()];
    const live = new Map<number, Frame>();
    const framesPerStep = Math.max(1, Math.floor(samplesPerStep / Math.max(1, held?.frameSize ?? 1)));
    for (let first = 0; first < indices.length; first += framesPerStep) {
      const count = Math.min(framesPerStep, indices.length - first);
      let frames: Frame[];
      try {
        // Frames to compute mean the module holds them.
        frames =
          step.amount === 0
            ? indices.slice(first, first + count).map((i) => base.get(i)!)
            : held!.applyAttr(first, count, step.effect, step.amount);
      } catch (error) {
        // A failed computation ends the drag with the frames put back.
        if (this.#base === base) this.#close(false);
        throw error;
      }
      for (let k = 0; k < count; k++) {
        live.set(indices[first + k], frames[k]);
        // The views' peak of each new frame, taken here within the step's budget
        // rather than all at once when the frames are shown.
        keptWavePeak(frames[k]);
      }
      yield;
    }
    // A release or a new drag meanwhile has its own frames.
    if (this.#base !== base) return;
    // The table was replaced or changed by something else: the drag no longer applies.
    if (this.#table.frames !== this.#published) return this.#close(false);
    this.#table.setFramesLive(live);
    this.#published = this.#table.frames;
    this.#shown = step;
    if (sameStep(step, this.#landing?.step ?? null)) this.#close(step.amount !== 0);
  }

  /**
   * Letting go at `amount`: keeps the frames as one undo step, or drops the edit at 0.
   * Answers null when that is done, or a promise of it when the frames are still
   * being computed (they land over the next frames; the caller keeps the page still
   * meanwhile).
   */
  release(effect: number, amount: number): Promise<void> | null {
    if (this.#base === null || this.#landing !== null) return null;
    const step = { effect, amount };
    if (amount === 0 || sameStep(this.#shown, step)) {
      this.#close(amount !== 0);
      return null;
    }
    // The last move's work, when it was for this amount, goes on rather than beginning again.
    if (!sameStep(this.#asked, step)) {
      this.#scheduler.cancel();
      this.#scheduler.push(step);
      this.#asked = step;
    }
    const landed = new Promise<void>((done) => (this.#landing = { step, done }));
    this.#scheduler.budgetMs = landingBudgetMs;
    this.#scheduler.flush(releaseBudgetMs);
    return this.#base === null ? null : landed;
  }

  /** Brings a release still landing to its end at once. */
  settle(): void {
    if (this.#landing !== null) this.#scheduler.flush();
  }

  /**
   * Ends the drag: one undo step (`keep`) or none, with the frames put back. A table
   * changed by something else meanwhile is left as it is. The module's copy is freed.
   */
  #close(keep: boolean): void {
    this.#scheduler.cancel();
    this.#scheduler.budgetMs = stepBudgetMs;
    const ours = this.#table.frames === this.#published;
    if (ours && keep) this.#table.end();
    else {
      const base = this.#base;
      if (ours && base !== null && this.#shown !== null && this.#shown.amount !== 0) this.#table.setFramesLive(base);
      this.#table.discard();
    }
    this.#held?.free();
    this.#held = null;
    this.#base = null;
    this.#published = null;
    this.#shown = null;
    this.#asked = null;
    const landing = this.#landing;
    this.#landing = null;
    landing?.done();
  }

  dispose(): void {
    this.settle();
    this.#scheduler.close();
  }
}
