// A drag that changes frames live: one undo step when it changed something, none
// otherwise (the frames are then put back as they were).
import type { TableModel } from '$lib/table';
import { framesDiffer, targetFrames, type FrameMap } from './targets';

export class LiveEdit {
  /** The targets' frames at the press. */
  readonly originals: FrameMap;
  /** The frames last published. */
  current: FrameMap;

  constructor(private readonly table: TableModel) {
    table.begin();
    this.originals = targetFrames(table);
    this.current = this.originals;
  }

  publish(frames: FrameMap): void {
    this.current = frames;
    this.table.setFramesLive(frames);
  }

  /** Ends the edit: one undo step when the frames changed, else the originals go back. */
  finish(): boolean {
    if (framesDiffer(this.originals, this.current)) {
      this.table.end();
      return true;
    }
    if (this.current !== this.originals) this.table.setFramesLive(this.originals);
    this.table.discard();
    return false;
  }
}
