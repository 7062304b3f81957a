// Cost of one drag update in the frame editor and the harmonics editor: the work
// done once per animation frame while the pointer moves.
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import { BoundsStore } from '$lib/editor/bounds.svelte';
import { FrameEditorController } from '$lib/editor/controller';
import { curveTemplates, templateHandles } from '$lib/editor/curves';
import { CurveStore } from '$lib/editor/curveStore.svelte';
import { CurveToolState } from '$lib/editor/curveTool';
import { phaseToX, valueToY } from '$lib/editor/geometry';
import { levelHandles, limitTemplates, templateLimits, type Bounds } from '$lib/editor/limits';
import { curveTargets, targetFrames } from '$lib/editor/targets';
import { EditorZoom } from '$lib/editor/zoom.svelte';
import { HarmonicsDrag } from '$lib/harmonics/drag';
import { TableModel } from '$lib/table';

await init();

const n = 2048;
function frames(count: number): Float32Array[] {
  return Array.from({ length: count }, (_, f) =>
    Float32Array.from(
      { length: n },
      (_, i) => Math.sin((2 * Math.PI * (1 + (f % 7)) * i) / n) * 0.8 + 0.1 * Math.sin((2 * Math.PI * 5 * i) / n),
    ),
  );
}

const taper = templateLimits(limitTemplates.find((t) => t.id === 'taper')!);
const free: Bounds = { region: null, limitOn: false, upper: levelHandles(1), lower: levelHandles(-1) };
const bounded: Bounds = { region: { a: 0.1, b: 0.9 }, limitOn: true, ...taper };

const bases256 = new Map(frames(256).map((f, i) => [i, f]));
const handles = templateHandles(curveTemplates[0], null);
let wiggle = 0;
const moved = () => handles.map((h, i) => (i === 3 ? { x: h.x, v: h.v + (wiggle++ % 10) * 0.01 } : h));

describe('curve drag: one update over 256 targets of 2048 samples', () => {
  bench('bend, whole cycle, no limits', () => {
    curveTargets(bases256, 'bend', moved(), free);
  });
  bench('envelope, region and limits on', () => {
    curveTargets(bases256, 'envelope', moved(), bounded);
  });

  // The whole editor update: the queued move, the curve on every base, publishing to the table.
  const table = new TableModel();
  table.load('Bench', frames(256));
  table.selectAll();
  const deps = {
    table,
    bounds: new BoundsStore(),
    curve: new CurveStore(),
    zoom: new EditorZoom(),
    curveState: new CurveToolState(),
    schedule: () => {},
    peakOf: () => 1,
  };
  const editor = new FrameEditorController(deps);
  editor.tool = 'curve';
  editor.width = 1052;
  editor.height = 228;
  editor.syncCurve();
  const h = deps.curve.handles[2];
  const box = editor.box();
  const base = deps.curveState.focusedBase(table)!;
  editor.press({ px: phaseToX(box, h.x), py: valueToY(box, base[Math.round(h.x * n)] + h.v), shiftKey: false });
  let step = 0;
  bench('editor flush: handle move over 256 targets (queue, curve, publish)', () => {
    editor.move({ px: phaseToX(box, h.x), py: 20 + (step++ % 50), shiftKey: false });
    editor.flush();
  });
});

describe('harmonics drag: one update over 64 targets of 2048 samples', () => {
  const bases64 = new Map(frames(64).map((f, i) => [i, f]));
  const drag = new HarmonicsDrag(bases64, 0, 64, 'level');
  let k = 1;
  bench('levels of 3 harmonics, rebuild every target', () => {
    k = (k % 60) + 1;
    drag.to({ k: k + 2, value: 0.3 + (k % 5) * 0.1 });
    drag.frames(free);
  });
  bench('the same with region and limits on', () => {
    k = (k % 60) + 1;
    drag.to({ k: k + 2, value: 0.3 + (k % 5) * 0.1 });
    drag.frames(bounded);
  });
});
