// Reading the page's table from a browser test: the built table module is imported
// again by its URL (the same module instance the page runs) and its one table
// model found among the exports.
import { readdir } from 'node:fs/promises';
import { distDir } from './server.mjs';

let chunk = null;

async function tableChunk() {
  chunk ??= (async () => {
    const name = (await readdir(`${distDir}assets`)).find((n) => /^table-.*\.js$/.test(n));
    if (name === undefined) throw new Error('no table module in dist/assets: run npm run build');
    return `/assets/${name}`;
  })();
  return chunk;
}

/** The focused index, the frame count, the undo flag and copies of the frames asked for. */
export async function readTable(page, indexes = []) {
  const url = await tableChunk();
  return page.evaluate(
    async ({ url, indexes }) => {
      const mod = await import(url);
      const store = Object.values(mod).find(
        (v) => v !== null && typeof v === 'object' && 'frames' in v && typeof v.transformFrame === 'function',
      );
      if (store === undefined) throw new Error('the table module has no table model');
      return {
        selected: store.selected,
        count: store.frameCount,
        canUndo: store.canUndo,
        targets: [...store.targets],
        frames: indexes.map((i) => Array.from(store.frames[i])),
      };
    },
    { url, indexes },
  );
}
