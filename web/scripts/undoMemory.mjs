// What the undo history costs in memory in the built stand-alone page: a table
// of 1024 frames of 4096 samples gets whole-table steps through the table store
// (every frame scaled, the page's audio preparing each result as it does for a
// user), and after 10, 50 and 100 steps, and again after a new table is loaded
// over them (the replaced table's history goes with its draft), the page's
// ArrayBuffer memory (its main thread's backing stores after a collection, from
// DevTools' heap usage), the renderer's resident memory and the history's own
// count of frame bytes (where the page keeps one) are printed. Run after
// `npm run build`:
//   node scripts/undoMemory.mjs [--steps 10,50,100] [--count 1024] [--size 4096]
import { readFileSync } from 'node:fs';
import { withEngine } from '../e2e/pageEngine.mjs';
import { withTable } from '../e2e/pageTable.mjs';
import { serveDist } from '../e2e/server.mjs';
import { loadTable, withPage } from '../e2e/shellPage.mjs';

const argv = process.argv;
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const marks = option('--steps', '10,50,100').split(',').map(Number);
const count = Number(option('--count', 1024));
const size = Number(option('--size', 4096));

const mb = (bytes) => `${Math.round(bytes / (1 << 20))} MB`;

/** The largest resident size among the browser's renderers: the page's (bytes). */
async function rendererResident(page) {
  const session = await page.context().browser().newBrowserCDPSession();
  try {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    let most = 0;
    for (const p of processInfo) {
      if (p.type !== 'renderer') continue;
      try {
        const kb = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p.id}/status`, 'utf8'))?.[1] ?? 0);
        most = Math.max(most, kb * 1024);
      } catch {
        // A renderer that has gone meanwhile.
      }
    }
    return most;
  } finally {
    await session.detach().catch(() => {});
  }
}

async function memory(page) {
  await withEngine(page, (e) => e.settled());
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('HeapProfiler.collectGarbage');
    const usage = await cdp.send('Runtime.getHeapUsage');
    const history = await withTable(page, (t) => {
      const bytes = t.history?.bytes;
      return { bytes: typeof bytes === 'number' ? bytes : null, undo: t.capture().undo.length };
    });
    return { arrayBuffers: usage.backingStorageSize, heap: usage.usedSize, resident: await rendererResident(page), history };
  } finally {
    await cdp.detach().catch(() => {});
  }
}

const print = (label, m) =>
  console.log(
    `${label}: ArrayBuffers ${mb(m.arrayBuffers)}, JS heap ${mb(m.heap)}, renderer resident ${mb(m.resident)}` +
      (m.history.bytes === null ? '' : `, history ${mb(m.history.bytes)}`) +
      `, ${m.history.undo} undo steps`,
  );

const server = await serveDist();
try {
  await withPage(server, { viewport: { width: 1400, height: 900 } }, async (page) => {
    await loadTable(page, { name: 'Big', count, size });
    print(`${count} x ${size} loaded`, await memory(page));
    let steps = 0;
    for (const mark of marks) {
      while (steps < mark) {
        await withTable(page, (t) => t.apply(t.frames.map((f) => f.map((v) => v * 0.99))));
        await withEngine(page, (e) => e.settled());
        steps++;
      }
      print(`after ${steps} whole-table steps`, await memory(page));
    }
    await loadTable(page, { name: 'Next', count, size });
    print('a new table loaded over them', await memory(page));
  });
} finally {
  await server.close();
}
