// A frame editor on a fresh table and fresh page-wide stores, with a pointer that
// speaks in phases and values instead of pixels.
import { wavePeak } from '$lib/canvas';
import { BoundsStore } from '$lib/editor/bounds.svelte';
import { FrameEditorController, type EditorTool } from '$lib/editor/controller';
import { CurveStore } from '$lib/editor/curveStore.svelte';
import { CurveToolState } from '$lib/editor/curveTool';
import { phaseToX, valueToY } from '$lib/editor/geometry';
import { EditorZoom } from '$lib/editor/zoom.svelte';
import { TableModel, type Frame } from '$lib/table';

export const wavePeakOf = (frame: Frame | undefined): number => (frame ? wavePeak(frame) : 1);

export interface Rig {
  table: TableModel;
  bounds: BoundsStore;
  curve: CurveStore;
  zoom: EditorZoom;
  curveState: CurveToolState;
  editor: FrameEditorController;
  /** Callbacks waiting for the next animation frame. */
  pending: (() => void)[];
  frame(): void;
  /** Pixel position of (phase, value). */
  at(phase: number, value: number, shiftKey?: boolean): { px: number; py: number; shiftKey: boolean };
  /** Frames the table has published live since the rig was made. */
  updates: number;
}

export function rig(frames: Frame[], tool: EditorTool = 'pencil', rows = 1): Rig {
  const table = new TableModel();
  table.load('Test', frames, undefined, rows);
  const bounds = new BoundsStore();
  const curve = new CurveStore();
  const zoom = new EditorZoom();
  const curveState = new CurveToolState();
  const pending: (() => void)[] = [];
  const editor = new FrameEditorController({
    table,
    bounds,
    curve,
    zoom,
    curveState,
    schedule: (run) => pending.push(run),
    peakOf: wavePeakOf,
  });
  editor.tool = tool;
  editor.width = 1052; // a plot 1024 px wide
  editor.height = 228; // ±100 px for ±1
  const r: Rig = {
    table,
    bounds,
    curve,
    zoom,
    curveState,
    editor,
    pending,
    updates: 0,
    frame() {
      const run = pending.splice(0);
      for (const f of run) f();
    },
    at(phase, value, shiftKey = false) {
      const box = editor.box();
      return { px: phaseToX(box, phase), py: valueToY(box, value), shiftKey };
    },
  };
  const setLive = table.setFramesLive.bind(table);
  table.setFramesLive = (changes) => {
    r.updates++;
    setLive(changes);
  };
  return r;
}

export const flat = (n: number, v = 0): Float32Array => new Float32Array(n).fill(v);

export function undoSteps(table: TableModel): number {
  let steps = 0;
  while (table.canUndo) {
    table.undo();
    steps++;
  }
  for (let i = 0; i < steps; i++) table.redo();
  return steps;
}
