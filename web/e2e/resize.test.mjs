// Resizing the window and dragging the splitters log nothing: the page goes through
// 1180 × 760, 1280 × 720, 1920 × 1080 and 600 × 900 three times (the Edit tab, the
// Sound tab, then a grid table) and drags every splitter at each size, stand-alone
// and in plug-in mode, without a page error or an "Uncaught" line in its log.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { layoutSizes, settle, sizeName, storeRoutes } from './layoutStates.mjs';
import { serveDist } from './server.mjs';
import { dragBy, loadTable, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

/** The three rounds: what shows while the window is resized. */
const rounds = [
  { name: 'Edit tab', open: (page) => page.getByRole('tab', { name: 'Edit' }).click() },
  { name: 'Sound tab', open: (page) => page.getByRole('tab', { name: 'Sound' }).click() },
  {
    name: 'grid table',
    async open(page) {
      await page.getByRole('tab', { name: 'Edit' }).click();
      await loadTable(page, { name: 'Grid', count: 64, size: 256, rows: 8 });
    },
  },
];

/** Each splitter in view, dragged one way and back. */
async function dragSplitters(page) {
  const splitters = page.getByRole('separator');
  const names = [];
  for (let i = 0; i < (await splitters.count()); i++) {
    const splitter = splitters.nth(i);
    if (!(await splitter.isVisible())) continue;
    const name = await splitter.getAttribute('aria-label');
    const across = (await splitter.getAttribute('aria-orientation')) === 'vertical';
    await dragBy(page, splitter, across ? 90 : 0, across ? 0 : 90);
    await dragBy(page, splitter, across ? -150 : 0, across ? 0 : -150);
    await settle(page);
    names.push(name);
  }
  return names;
}

describe('resizing', { concurrency: true }, () => {
  for (const plugin of [false, true]) {
    it(`logs no error through four window sizes and every splitter (${plugin ? 'in the plug-in' : 'stand-alone'})`, async () => {
      await withPage(server, { plugin, init: storeRoutes, allowErrors: true }, async (page, { consoleLines, errors }) => {
        const dragged = new Set();
        const seen = [];
        for (const round of rounds) {
          await round.open(page);
          for (const size of layoutSizes) {
            await page.setViewportSize(size);
            await settle(page);
            for (const name of await dragSplitters(page)) dragged.add(name);
            const uncaught = consoleLines.filter((line) => line.startsWith('Uncaught'));
            seen.push(...[...errors, ...uncaught].map((e) => `${round.name}, ${sizeName(size)}: ${e}`));
            errors.length = 0;
            consoleLines.length = 0;
          }
        }
        const expected = ['Table and editor heights', 'Inspector width', 'Editor and panel heights', ...(plugin ? [] : ['Library width'])];
        assert.deepEqual([...dragged].sort(), expected.sort());
        assert.deepEqual(seen, []);
      });
    });
  }
});
