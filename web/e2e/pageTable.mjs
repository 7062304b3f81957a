// The page's table from a browser test: its table module, the one the start page
// preloads, imported again by its URL (so the same module instance the page runs),
// and its one table model found among the exports.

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

/** The focused index, the frame count, the undo flag and copies of the frames asked for. */
export function readTable(page, indexes = []) {
  return withTable(
    page,
    (t, indexes) => ({
      selected: t.selected,
      count: t.frameCount,
      canUndo: t.canUndo,
      targets: [...t.targets],
      frames: indexes.map((i) => Array.from(t.frames[i])),
    }),
    indexes,
  );
}
