// The Build dialog and the Inspector in the built page: opening them, and reading
// or changing the page's table through its own table module (see pageTable.mjs).
import { withTable } from './pageTable.mjs';

/** The table's shape, focus, undo flag, keys and a fingerprint of each frame (sum of squares). */
export function readTable(page) {
  return withTable(page, (t) => ({
    count: t.frameCount,
    cols: t.cols,
    rows: t.rows,
    layers: t.layers,
    frameSize: t.frameSize,
    selected: t.selected,
    targets: [...t.targets],
    canUndo: t.canUndo,
    // Steps back to the oldest one (undone and redone again, so the table is left as it was).
    undoDepth: (() => {
      let depth = 0;
      while (t.canUndo) {
        t.undo();
        depth++;
      }
      for (let i = 0; i < depth; i++) t.redo();
      return depth;
    })(),
    keyed: t.keys.flatMap((k, i) => (k ? [i] : [])),
    energy: t.frames.map((f) => f.reduce((s, v) => s + v * v, 0)),
  }));
}

export async function openBuildDialog(page) {
  await page.getByRole('button', { name: /^New/ }).click();
  await page.getByRole('menuitem', { name: /^Build table/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Build table' });
  await dialog.waitFor();
  return dialog;
}

export async function openInspector(page) {
  await page.getByRole('tab', { name: 'Edit' }).click();
  const inspector = page.getByTestId('inspector');
  await inspector.waitFor();
  return inspector;
}

/** Before the page's scripts: an analyser listens to every oscillator node the page makes. */
export function listenToOscillators() {
  window.__listeners = [];
  const Node = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Node {
    constructor(context, name, options) {
      super(context, name, options);
      const analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      this.connect(analyser);
      window.__listeners.push(analyser);
    }
  };
}

/** The RMS level of the newest oscillator's last 2048 samples (0 before there is one). */
export function oscillatorRms(page) {
  return page.evaluate(() => {
    const analyser = window.__listeners?.at(-1);
    if (analyser === undefined) return 0;
    const data = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(data);
    return Math.sqrt(data.reduce((sum, v) => sum + v * v, 0) / data.length);
  });
}
