// What the frame editor does with the pointer: region selection, limit and curve
// handle drags, pencil and line drawing, handle removal and the wheel. Moves are
// queued and applied together once per animation frame, as one model update.
import type { Frame, TableModel } from '$lib/table';
import type { BoundsStore } from './bounds.svelte';
import { curveFallback, smoothCurve, templateHandles } from './curves';
import type { CurveStore } from './curveStore.svelte';
import type { CurveToolState } from './curveTool';
import { pointerPhase, pointerValue, sampleAt, wheelWindow, type EditorBox, type WheelInput } from './geometry';
import { clamp } from '$lib/canvas/maths';
import { handleRange, inRegion, insertHandle, lastHandleX, moveHandle, removeHandle } from './handles';
import { curveHandlePoints, hitTest, type Hit, type LimitSide } from './hits';
import { limitCurves } from './limits';
import { LiveEdit } from './liveEdit';
import { MoveQueue, type Schedule } from './moveQueue';
import { drawSegment, pointIndex, type DrawPoint } from './segment';
import { clipTargets, commitFrames, copyFrames, curveTargets, targetFrames, type FrameMap } from './targets';
import type { EditorZoom } from './zoom.svelte';

export type EditorTool = 'pencil' | 'line' | 'curve' | 'view';

export interface PointerInput {
  px: number;
  py: number;
  shiftKey: boolean;
}

export interface EditorDeps {
  table: TableModel;
  bounds: BoundsStore;
  curve: CurveStore;
  zoom: EditorZoom;
  curveState: CurveToolState;
  /** Runs the callback once before the next repaint (requestAnimationFrame in the page). */
  schedule: Schedule;
  /** The focused frame's peak, at least 1. */
  peakOf: (frame: Frame | undefined) => number;
}

/** A region being dragged out, in phases (start may lie after end). */
export interface RegionDraft {
  start: number;
  end: number;
}

type Drag =
  | { kind: 'region'; draft: RegionDraft }
  | { kind: 'limit'; side: LimitSide; index: number; bases: FrameMap; live: LiveEdit }
  | { kind: 'curve'; index: number; mirror: boolean; live: LiveEdit }
  | { kind: 'line'; start: DrawPoint; live: LiveEdit }
  | { kind: 'pencil'; last: DrawPoint; anchor: DrawPoint | null; anchorFrames: FrameMap | null; live: LiveEdit };

/** Smallest region a drag stores, as a share of the cycle. */
const minRegion = 0.01;

export class FrameEditorController {
  tool: EditorTool = 'pencil';
  width = 0;
  height = 0;
  private drag: Drag | null = null;
  private readonly moves: MoveQueue<PointerInput>;

  constructor(private readonly deps: EditorDeps) {
    this.moves = new MoveQueue(deps.schedule, (queue) => this.applyMoves(queue));
  }

  /** The editor's geometry for the current size, zoom and focused frame. */
  box(): EditorBox {
    const { zoom, table } = this.deps;
    return { width: this.width, height: this.height, x0: zoom.x0, x1: zoom.x1, peak: this.deps.peakOf(table.current) };
  }

  /** The region being dragged out, if any. */
  get regionDraft(): RegionDraft | null {
    return this.drag?.kind === 'region' ? this.drag.draft : null;
  }

  get dragging(): boolean {
    return this.drag !== null;
  }

  /** The curve handles on screen, for drawing and hit tests. */
  curvePoints(box = this.box()) {
    const { curve, curveState, table } = this.deps;
    return curveHandlePoints(box, curve.mode, curve.handles, curveState.focusedBase(table));
  }

  private hit(p: PointerInput, box: EditorBox): Hit {
    const curvePoints = this.tool === 'curve' ? this.curvePoints(box) : null;
    return hitTest({ box, bounds: this.deps.bounds, curvePoints }, p.px, p.py, pointerPhase(box, p.px));
  }

  /** Keeps the curve tool's base in step with the table; call when the table, focus or region changed. */
  syncCurve(): boolean {
    if (this.drag !== null) return false;
    const { table, curve, bounds, curveState } = this.deps;
    if (table.current === undefined) return false;
    return curveState.sync(table, curve, bounds);
  }

  // ---- press, move, release ----

  /** A left-button press; returns whether a drag started (the pointer should be captured). */
  press(p: PointerInput): boolean {
    const { table, bounds, curve } = this.deps;
    if (table.current === undefined) return false;
    this.cancel();
    const box = this.box();
    const phase = pointerPhase(box, p.px);
    const value = pointerValue(box, p.py);
    if (bounds.selectingRegion) {
      this.drag = { kind: 'region', draft: { start: phase, end: phase } };
      return true;
    }
    if (this.tool === 'curve') this.syncCurve();
    const hit = this.hit(p, box);
    if (hit?.kind === 'limit' || hit?.kind === 'limit-line') {
      let index = hit.kind === 'limit' ? hit.index : -1;
      if (hit.kind === 'limit-line') {
        const { hi, lo } = limitCurves(bounds);
        const at = insertHandle(bounds[hit.side], phase, (hit.side === 'upper' ? hi : lo)(phase));
        if (at === null) return false;
        bounds[hit.side] = at.handles;
        index = at.index;
      }
      const live = new LiveEdit(table);
      this.drag = { kind: 'limit', side: hit.side, index, bases: live.originals, live };
      return true;
    }
    if (this.tool === 'view') return false;
    if (this.tool === 'curve') {
      let index: number;
      let mirror: boolean;
      if (hit?.kind === 'curve') {
        index = hit.index;
        mirror = hit.mirror;
      } else {
        if (!inRegion(bounds.region, phase)) return false;
        const [lo, hi] = handleRange(bounds.region);
        const at = insertHandle(curve.handles, phase, smoothCurve(curve.handles, bounds.region, curveFallback(curve.mode))(phase), lo, hi);
        if (at === null) return false;
        curve.handles = at.handles;
        index = at.index;
        mirror = curve.mode === 'envelope' && value < 0;
      }
      this.drag = { kind: 'curve', index, mirror, live: new LiveEdit(table) };
      return true;
    }
    const live = new LiveEdit(table);
    const point = this.drawPoint(phase, value);
    const frames = copyFrames(live.originals);
    for (const frame of frames.values()) drawSegment(frame, point, point, bounds);
    live.publish(frames);
    if (this.tool === 'line') this.drag = { kind: 'line', start: point, live };
    else {
      const anchored = p.shiftKey;
      this.drag = { kind: 'pencil', last: point, anchor: anchored ? point : null, anchorFrames: anchored ? frames : null, live };
    }
    return true;
  }

  /** A pointer move during a drag: queued and applied at the next animation frame. */
  move(p: PointerInput): void {
    if (this.drag !== null) this.moves.push(p);
  }

  /** Applies the queued moves now, as one update of the table. */
  flush(): void {
    this.moves.flush();
  }

  private applyMoves(queue: PointerInput[]): void {
    const drag = this.drag;
    if (drag === null) return;
    const box = this.box();
    switch (drag.kind) {
      case 'region':
        drag.draft = { ...drag.draft, end: pointerPhase(box, queue[queue.length - 1].px) };
        break;
      case 'limit':
        this.moveLimit(drag, box, queue[queue.length - 1]);
        break;
      case 'curve':
        this.moveCurve(drag, box, queue[queue.length - 1]);
        break;
      case 'line':
        this.moveLine(drag, box, queue[queue.length - 1]);
        break;
      case 'pencil':
        this.movePencil(drag, box, queue);
        break;
    }
  }

  /** The end of a drag (release or lost capture). */
  release(): void {
    const drag = this.drag;
    if (drag === null) return;
    this.flush();
    this.drag = null;
    const { bounds, table, curveState } = this.deps;
    if (drag.kind === 'region') {
      const { start, end } = drag.draft;
      if (Math.abs(end - start) > minRegion) bounds.setRegion({ a: Math.min(start, end), b: Math.max(start, end) });
      else bounds.selectingRegion = false;
      return;
    }
    drag.live.finish();
    if (drag.kind === 'curve') curveState.wroteFrom(table);
  }

  /** Drops a drag without waiting for its queued moves (a new press, the component going away). */
  cancel(): void {
    this.moves.clear();
    if (this.drag !== null) this.release();
  }

  // ---- the drags ----

  private drawPoint(phase: number, value: number): DrawPoint {
    return { i: pointIndex(phase, this.deps.table.frameSize), v: clamp(value, -1, 1) };
  }

  private moveLimit(drag: Extract<Drag, { kind: 'limit' }>, box: EditorBox, p: PointerInput): void {
    const { bounds } = this.deps;
    bounds[drag.side] = moveHandle(bounds[drag.side], drag.index, pointerPhase(box, p.px), pointerValue(box, p.py), 0, lastHandleX);
    drag.live.publish(clipTargets(drag.bases, bounds));
  }

  private moveCurve(drag: Extract<Drag, { kind: 'curve' }>, box: EditorBox, p: PointerInput): void {
    const { bounds, curve, curveState, table } = this.deps;
    const [lo, hi] = handleRange(bounds.region);
    const value = pointerValue(box, p.py);
    const x = moveHandle(curve.handles, drag.index, pointerPhase(box, p.px), 0, lo, hi)[drag.index].x;
    const base = curveState.focusedBase(table);
    const v = curve.mode === 'bend' ? value - (base ? sampleAt(base, x) : 0) : clamp(drag.mirror ? -value : value, 0, 2);
    curve.handles = moveHandle(curve.handles, drag.index, x, v, lo, hi);
    drag.live.publish(curveTargets(curveState.base, curve.mode, curve.handles, bounds));
    curveState.wroteFrom(table);
  }

  private moveLine(drag: Extract<Drag, { kind: 'line' }>, box: EditorBox, p: PointerInput): void {
    const point = this.drawPoint(pointerPhase(box, p.px), pointerValue(box, p.py));
    if (p.shiftKey) point.v = drag.start.v;
    const frames = copyFrames(drag.live.originals);
    for (const frame of frames.values()) drawSegment(frame, drag.start, point, this.deps.bounds);
    drag.live.publish(frames);
  }

  private movePencil(drag: Extract<Drag, { kind: 'pencil' }>, box: EditorBox, queue: PointerInput[]): void {
    const { bounds } = this.deps;
    let frames: FrameMap | null = null;
    for (const p of queue) {
      const point = this.drawPoint(pointerPhase(box, p.px), pointerValue(box, p.py));
      if (p.shiftKey) {
        // A straight segment from where Shift was first held, on the frames as they were then.
        if (drag.anchor === null || drag.anchorFrames === null) {
          drag.anchor = drag.last;
          drag.anchorFrames = frames === null ? drag.live.current : copyFrames(frames);
        }
        frames = copyFrames(drag.anchorFrames);
        for (const frame of frames.values()) drawSegment(frame, drag.anchor, point, bounds);
      } else {
        drag.anchor = null;
        drag.anchorFrames = null;
        frames ??= copyFrames(drag.live.current);
        for (const frame of frames.values()) drawSegment(frame, drag.last, point, bounds);
      }
      drag.last = point;
    }
    if (frames !== null) drag.live.publish(frames);
  }

  // ---- double-click, requests, wheel ----

  /** Removes the curve or limit handle under the pointer (lists keep at least 2), as one undo step. */
  doubleClick(p: PointerInput): void {
    const { table, bounds, curve, curveState } = this.deps;
    if (table.current === undefined || this.drag !== null) return;
    const hit = this.hit(p, this.box());
    if (hit?.kind === 'curve') {
      const handles = removeHandle(curve.handles, hit.index);
      if (handles === null) return;
      curve.handles = handles;
      commitFrames(table, curveTargets(curveState.base, curve.mode, handles, bounds));
      curveState.wroteFrom(table);
    } else if (hit?.kind === 'limit') {
      const handles = removeHandle(bounds[hit.side], hit.index);
      if (handles === null) return;
      bounds[hit.side] = handles;
      this.clipTargets();
    }
  }

  /** Clips the targets' current frames to the limits, as one undo step. */
  clipTargets(): void {
    const { table, bounds } = this.deps;
    if (this.drag !== null || table.current === undefined) return;
    commitFrames(table, clipTargets(targetFrames(table), bounds));
  }

  /** Carries out the curve bar's request (reset or template), then clears it. */
  serveCurveRequest(): void {
    const { table, bounds, curve, curveState } = this.deps;
    const request = curve.request;
    if (request === null || this.drag !== null) return;
    curve.request = null;
    if (table.current === undefined) return;
    if (request.kind === 'reset') {
      curveState.rebase(table, curve, bounds.region);
      return;
    }
    this.syncCurve();
    curve.handles = templateHandles(request.template, bounds.region);
    commitFrames(table, curveTargets(curveState.base, curve.mode, curve.handles, bounds));
    curveState.wroteFrom(table);
  }

  /** Pans or zooms the window; `px` is the pointer's x in the canvas. */
  wheel(wheel: WheelInput, px: number): void {
    const { zoom } = this.deps;
    const box = this.box();
    zoom.set(wheelWindow(zoom, wheel, pointerPhase(box, px), this.width));
  }
}
