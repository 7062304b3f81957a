// The Build dialog and the Inspector in the built page: opening them, and reading
// or changing the page's table through its own table module (the one the start
// page preloads, so the same module instance the page runs).

/** Runs `fn(tableStore, arg)` in the page and answers its (serialisable) result. */
export async function withTable(page, fn, arg) {
  return page.evaluate(
    async ({ source, arg }) => {
      const link = document.querySelector('link[rel="modulepreload"][href*="/table-"]');
      if (link === null) throw new Error('the page preloads no table module');
      const mod = await import(link.href);
      const store = Object.values(mod).find(
        (v) => v !== null && typeof v === 'object' && 'frames' in v && typeof v.transformFrame === 'function',
      );
      if (store === undefined) throw new Error('the table module has no table model');
      return new Function('t', 'arg', `return (${source})(t, arg);`)(store, arg);
    },
    { source: fn.toString(), arg },
  );
}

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
