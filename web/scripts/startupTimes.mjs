// Start-up of the built stand-alone page in Chromium, cold (a fresh profile: nothing
// cached) and warm (the same profile loading it again, with the browser's caches):
// the longest main-thread task from navigation until the page is usable, the time to
// usable (the boot's "first frame" mark: the application mounted and its first frame
// painted, counted from navigation), the boot's own marks, and the bytes downloaded
// (with their gzip size, as a server compressing them would send them).
// Run after `npm run build`:
//   node scripts/startupTimes.mjs [--runs N] [--trace] [--verbose]
// (--verbose lists the tasks over 30 ms and what ran in them; --trace adds the profiler's
// functions, which slows the page down)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { longTasks, measureOptions, printLongTasks, threadTimes, traceEvents } from '../bench/longTasks.mjs';
import { openBrowser } from '../e2e/browser.mjs';
import { distDir, serveDist } from '../e2e/server.mjs';

const options = measureOptions();
const viewport = { width: 1400, height: 900 };

/** The renderer process that parsed the page from `origin`, or null. */
function pageProcess(events, origin) {
  for (const e of events) {
    if (e.name !== 'ParseHTML') continue;
    const url = e.args?.beginData?.url ?? '';
    if (url.startsWith(origin)) return e.pid;
  }
  return null;
}

/** Loads the page in `page` under a trace; answers the trace's figures and the boot's log line. */
async function load(page, origin, name) {
  const lines = [];
  const listener = (m) => {
    if (m.text().startsWith('Startup (ms):')) lines.push(m.text());
  };
  page.on('console', listener);
  const requested = [];
  const onResponse = (r) => requested.push(new URL(r.url()).pathname);
  page.on('response', onResponse);
  let events = await traceEvents(
    page,
    async () => {
      await page.goto(`${origin}/`);
      await page.waitForFunction(() => true);
      const deadline = Date.now() + 60000;
      while (lines.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    },
    options.trace,
  );
  page.off('console', listener);
  page.off('response', onResponse);
  // Only the page's renderer: a fresh profile also runs the browser's own pages.
  const pid = pageProcess(events, origin);
  if (pid !== null) events = events.filter((e) => e.pid === pid);
  if (options.trace || options.verbose) printLongTasks(`${name}: long tasks`, { tasks: longTasks(events, 30) }, options.verbose);
  const line = lines[0] ?? '';
  const total = Number(/total (\d+)/.exec(line)?.[1] ?? NaN);
  return { longest: threadTimes(events).most, total, line, requested };
}

function downloadSize(paths) {
  let raw = 0;
  let gz = 0;
  const files = [];
  for (const path of new Set(paths)) {
    let bytes;
    try {
      bytes = readFileSync(join(distDir, path === '/' ? 'index.html' : path.replace(/^\//, '')));
    } catch {
      continue;
    }
    const g = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += g;
    files.push([path, g]);
  }
  return { raw, gz, files: files.sort((a, b) => b[1] - a[1]) };
}

const cold = [];
const warm = [];
const server = await serveDist();
try {
  for (let run = 0; run < options.runs; run++) {
    const browser = await openBrowser({ viewport });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      cold.push(await load(page, server.origin, 'cold'));
      // The second load fills the script cache; the third is what a returning user gets.
      await load(page, server.origin, 'second');
      warm.push(await load(page, server.origin, 'warm'));
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}

const size = downloadSize(cold[0].requested);
console.log(`cold start (fresh profile), per run:`);
console.log(`  longest task (thread ms): ${cold.map((r) => r.longest).join(', ')}`);
console.log(`  usable at (ms from navigation): ${cold.map((r) => r.total).join(', ')}`);
console.log(`  boot marks: ${cold.map((r) => r.line.replace('Startup (ms): ', '')).join('\n              ')}`);
console.log(`warm start (the same profile, third load), per run:`);
console.log(`  longest task (thread ms): ${warm.map((r) => r.longest).join(', ')}`);
console.log(`  usable at (ms from navigation): ${warm.map((r) => r.total).join(', ')}`);
console.log(`  boot marks: ${warm.map((r) => r.line.replace('Startup (ms): ', '')).join('\n              ')}`);
console.log(`downloaded at a cold start: ${(size.raw / 1024).toFixed(0)} KB, ${(size.gz / 1024).toFixed(0)} KB gzip`);
for (const [path, g] of size.files.slice(0, 8)) console.log(`  ${path}: ${(g / 1024).toFixed(1)} KB gzip`);
