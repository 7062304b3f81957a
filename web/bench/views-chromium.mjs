// Chromium benchmarks of the views, from Vite's dev server. Run from web/:
//   node bench/views-chromium.mjs [--shots DIR] [--only-shots]
// On the benchmark page (bench/views/index.html): 3-D redraw times on a 1180 × 760
// canvas at device pixel ratio 2 (scene built and painted, and with the raster
// flushed), and the frame strip's first paint with 1024 frames. On the page itself
// (the shell with the views in their panel): the longest task while a 1024-frame
// table loads and its strip scrolls, and while the 3-D view of a row, a grid and a
// cube is turned by a scripted drag.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { openBrowser } from '../e2e/browser.mjs';
import { turn3dView } from './longTasks.mjs';
import { withTable } from '../e2e/devPage.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const shotsAt = process.argv.indexOf('--shots');
const shots = shotsAt > 0 ? process.argv[shotsAt + 1] : null;

const server = await createServer({ root, logLevel: 'error', server: { port: 0, host: '127.0.0.1' } });
await server.listen();
const origin = server.resolvedUrls.local[0].replace(/\/$/, '');
const browser = await openBrowser({ deviceScaleFactor: 2, viewport: { width: 1200, height: 900 } });

async function open(view) {
  const page = await browser.context.newPage();
  await page.addInitScript(() => localStorage.removeItem('lumentide.view3d'));
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`${origin}/bench/views/index.html?view=${view}`);
  await page.waitForFunction(() => window.__views?.ready === true, null, { timeout: 60000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page;
}

/** Longest task (ms) while `run` goes, from the long-task observer (tasks over 50 ms). */
async function longestTask(page, run) {
  await page.evaluate(() => {
    window.__long = [];
    new PerformanceObserver((list) => window.__long.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  await run();
  await page.waitForTimeout(200);
  return page.evaluate(() => (window.__long.length ? Math.max(...window.__long) : 0));
}

const onlyShots = process.argv.includes('--only-shots');
try {
  if (!onlyShots) {
    await benchmarks();
    await pageBenchmarks();
  }
  if (shots !== null) {
    for (const kind of ['grid', 'row', 'grid3d', 'cube', 'strip']) {
      const view = await open(kind);
      await view.screenshot({ path: `${shots}/harness-${kind}.png` });
      await view.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}

async function benchmarks() {
  const page = await open('none');
  const fmt = (r) =>
    `median ${r.script.toFixed(2)} ms script, ${r.flushed.toFixed(2)} ms with raster (worst ${r.worst.toFixed(2)}), backing ${r.backing.join(' × ')}`;
  for (const kind of ['row', 'grid3d', 'cube']) {
    const r = await page.evaluate((k) => window.__views.bench3d(k, 40), kind);
    console.log(`3-D redraw ${kind}: ${fmt(r)}`);
  }
  const strips = [];
  for (let i = 0; i < 5; i++) strips.push(await page.evaluate(() => window.__views.benchStrip()));
  strips.sort((a, b) => a.ms - b.ms);
  console.log(
    `frame strip, 1024 frames: first paint median ${strips[2].ms.toFixed(1)} ms (worst ${strips[4].ms.toFixed(1)}), ${strips[2].tiles} tiles made`,
  );
  await page.close();
}

function none(ms) {
  return ms ? `${ms.toFixed(0)} ms` : 'none over 50 ms';
}

/** Frames made in the page: a morph of `count` frames of 2048 samples. */
function morph(t, count) {
  const n = 2048;
  const frames = Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: n }, (_, i) => {
      const p = i / n;
      const k = f / Math.max(1, count - 1);
      return (1 - k) * Math.sin(2 * Math.PI * p) + k * (p < 0.5 ? 2 * p : 2 * p - 2);
    }),
  );
  return frames;
}

async function pageBenchmarks() {
  const page = await browser.context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.addInitScript(() => localStorage.removeItem('lumentide.view3d'));
  await page.goto(`${origin}/`);
  await page.getByTestId('frame-count').waitFor({ timeout: 120000 });
  await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));

  const rowTask = await longestTask(page, () => turn3dView(page));
  console.log(`page, rotation of the start-up row: longest task ${none(rowTask)}`);

  let loadMs = 0;
  await page.evaluate((source) => (window.__frames = new Function(`return (${source})`)()(null, 1024)), morph.toString());
  await page.waitForTimeout(300);
  const loadTask = await longestTask(page, async () => {
    loadMs = await page.evaluate(async () => {
      const { tableStore } = await import('/src/lib/table/tableModel.svelte.ts');
      const frames = window.__frames;
      delete window.__frames;
      const t0 = performance.now();
      tableStore.load('Long', frames);
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return performance.now() - t0;
    });
  });
  console.log(`page, a 1024-frame row loaded: ${loadMs.toFixed(1)} ms to the first frame painted, longest task ${none(loadTask)}`);
  const scrollTask = await longestTask(page, async () => {
    const box = await page.getByTestId('frame-strip').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 30);
    for (let i = 0; i < 80; i++) await page.mouse.wheel(400, 0);
  });
  const tiles = await page.locator('[data-testid="frame-strip"] [data-index]').count();
  console.log(`page, strip of 1024 frames scrolled: longest task ${none(scrollTask)}, ${tiles} tiles in the page`);

  await withTable(page, (t) => t.resize(8, 8, true, 1));
  await page.evaluate(async (source) => {
    const { tableStore } = await import('/src/lib/table/tableModel.svelte.ts');
    tableStore.load('Grid', new Function(`return (${source})`)()(tableStore, 64), undefined, 8);
  }, morph.toString());
  await page.getByRole('radio', { name: '3D', exact: true }).click();
  await page.waitForTimeout(400);
  console.log(`page, rotation of an 8 × 8 grid in 3-D: longest task ${none(await longestTask(page, () => turn3dView(page)))}`);

  await page.evaluate(async (source) => {
    const { tableStore } = await import('/src/lib/table/tableModel.svelte.ts');
    tableStore.load('Cube', new Function(`return (${source})`)()(tableStore, 512), undefined, 8, 8);
  }, morph.toString());
  await page.getByRole('radio', { name: 'Cube', exact: true }).click();
  await page.waitForTimeout(400);
  console.log(`page, rotation of an 8 × 8 × 8 cube: longest task ${none(await longestTask(page, () => turn3dView(page)))}`);
  await page.close();
}
