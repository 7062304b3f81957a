// Chromium benchmarks and previews of the views, on a page served by Vite's dev server
// (bench/views/index.html). Run from web/: node bench/views-chromium.mjs [--shots DIR]
// Prints 3-D redraw times at 1180 × 760 with device pixel ratio 2, the frame strip's
// first paint with 1024 frames, and the longest task during a scripted strip scroll
// and a scripted rotation.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { openBrowser } from '../e2e/browser.mjs';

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
  if (!onlyShots) await benchmarks();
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
  const fmt = (r) => `median ${r.script.toFixed(2)} ms script, ${r.flushed.toFixed(2)} ms with raster (worst ${r.worst.toFixed(2)}), backing ${r.backing.join(' × ')}`;
  for (const kind of ['row', 'grid3d', 'cube']) {
    const r = await page.evaluate((k) => window.__views.bench3d(k, 40), kind);
    console.log(`3-D redraw ${kind}: ${fmt(r)}`);
  }
  const strips = [];
  for (let i = 0; i < 5; i++) strips.push(await page.evaluate(() => window.__views.benchStrip()));
  strips.sort((a, b) => a.ms - b.ms);
  console.log(`frame strip, 1024 frames: first paint median ${strips[2].ms.toFixed(1)} ms (worst ${strips[4].ms.toFixed(1)}), ${strips[2].tiles} tiles made`);
  await page.close();

  const strip = await open('strip');
  const scrollTask = await longestTask(strip, async () => {
    const box = await strip.getByTestId('frame-strip').boundingBox();
    await strip.mouse.move(box.x + box.width / 2, box.y + 30);
    for (let i = 0; i < 80; i++) await strip.mouse.wheel(0, 0), await strip.evaluate(() => (document.querySelector('[data-testid=frame-strip]').scrollLeft += 600));
  });
  console.log(`frame strip scroll: longest task ${scrollTask ? scrollTask.toFixed(0) + ' ms' : 'none over 50 ms'}`);
  await strip.close();

  for (const kind of ['row', 'grid3d', 'cube']) {
    const view = await open(kind);
    const rotateTask = await longestTask(view, async () => {
      const box = await view.getByTestId('view-3d').boundingBox();
      await view.mouse.move(box.x + 300, box.y + 300);
      await view.mouse.down();
      for (let i = 0; i < 60; i++) await view.mouse.move(box.x + 300 + i * 6, box.y + 300 + Math.sin(i / 8) * 80);
      await view.mouse.up();
    });
    console.log(`rotation ${kind}: longest task ${rotateTask ? rotateTask.toFixed(0) + ' ms' : 'none over 50 ms'}`);
    await view.close();
  }

}
