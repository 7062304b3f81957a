import { createServer } from 'vite';
import { openBrowser } from '../e2e/browser.mjs';
const server = await createServer({ root: process.cwd(), logLevel: 'error', server: { port: 0, host: '127.0.0.1' } });
await server.listen();
const origin = server.resolvedUrls.local[0].replace(/\/$/, '');
const browser = await openBrowser({ deviceScaleFactor: 2, viewport: { width: 1200, height: 900 } });
for (let round = 0; round < 3; round++) {
  const view = await browser.context.newPage();
  await view.goto(`${origin}/bench/views/index.html?view=cube`);
  await view.waitForFunction(() => window.__views?.ready === true);
  await view.waitForTimeout(500);
  await view.evaluate(() => { window.__long = []; new PerformanceObserver((l) => window.__long.push(...l.getEntries().map((e) => [Math.round(e.startTime), Math.round(e.duration)]))).observe({ type: 'longtask' }); });
  const t0 = await view.evaluate(() => performance.now());
  const box = await view.getByTestId('view-3d').boundingBox();
  await view.mouse.move(box.x + 300, box.y + 300);
  await view.mouse.down();
  for (let i = 0; i < 60; i++) await view.mouse.move(box.x + 300 + i * 6, box.y + 300 + Math.sin(i / 8) * 80);
  await view.mouse.up();
  await view.waitForTimeout(300);
  console.log(Math.round(t0), JSON.stringify(await view.evaluate(() => window.__long)));
  await view.close();
}
await browser.close(); await server.close();
