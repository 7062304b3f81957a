// Where the page's main thread spends its long tasks, from a Chromium trace: the
// measuring scripts (scripts/*DragTimes.mjs, bench/views-chromium.mjs) wrap a
// scripted gesture in `traceLongTasks` and print what it answers.
//
// The trace is taken through the page's DevTools session (timeline events and the
// JavaScript sampling profiler). Every task of the page's main thread over the
// limit is listed with its time split by what ran in it: the event or callback
// that started it, rendering (style, layout, paint), garbage collection, and the
// functions that took the most time (self time from the profiler's samples).
// Function names are the bundle's: build with `npx vite build --minify false`
// to read them.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const taskCategories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'toplevel',
  'v8',
  'v8.execute',
  'disabled-by-default-v8.gc',
  'blink.user_timing',
];
/** With the sampling profiler and the collector's events: what ran, by function. */
const profileCategories = [...taskCategories, 'disabled-by-default-devtools.timeline.frame', 'disabled-by-default-v8.cpu_profiler'];

async function readStream(cdp, handle) {
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle, size: 1 << 20 });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle });
  return text;
}

/**
 * Runs `run()` under a trace of `page` (with the profiler unless `profile` is
 * false, and with the `extra` categories); answers the trace's events.
 */
export async function traceEvents(page, run, profile = true, extra = []) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Tracing.start', {
      transferMode: 'ReturnAsStream',
      traceConfig: {
        includedCategories: [...(profile ? profileCategories : taskCategories), ...extra],
        recordMode: 'recordAsMuchAsPossible',
      },
    });
    try {
      // The profiler's start interrupts the page's next script for a while: let that pass first.
      await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
      await run();
    } finally {
      const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      const { stream } = await done;
      const text = await readStream(cdp, stream);
      const parsed = JSON.parse(text);
      return Array.isArray(parsed) ? parsed : parsed.traceEvents;
    }
  } finally {
    await cdp.detach().catch(() => {});
  }
}

/** The renderer main thread that ran the most: the page's ("pid:tid"). */
export function mainThread(events) {
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  const busy = new Map();
  for (const e of events) {
    const key = `${e.pid}:${e.tid}`;
    if (names.get(key) === 'CrRendererMain' && e.ph === 'X' && e.name === 'RunTask') busy.set(key, (busy.get(key) ?? 0) + e.dur);
  }
  let best = null;
  for (const [key, total] of busy) if (best === null || total > best[1]) best = [key, total];
  return best?.[0] ?? null;
}

/** A short label for a timeline event: the callback or event it ran, or its own name. */
function label(e) {
  const d = e.args?.data ?? {};
  switch (e.name) {
    case 'EventDispatch':
      return `event ${d.type}`;
    case 'FunctionCall':
      return `call ${d.functionName || '(anonymous)'} ${(d.url ?? '').split('/').pop()}:${d.lineNumber ?? '?'}`;
    case 'TimerFire':
      return 'timer';
    case 'FireAnimationFrame':
      return 'animation frame';
    case 'v8.run':
    case 'EvaluateScript':
      return 'script';
    default:
      return e.name;
  }
}

// Events that only wrap others.
const wrappers = new Set(['RunTask', 'ThreadControllerImpl::RunTask', 'BlinkScheduler_PerformMicrotaskCheckpoint', 'RunMicrotasks']);
const renderingEvents = new Set([
  'UpdateLayoutTree',
  'Layout',
  'Paint',
  'PrePaint',
  'Layerize',
  'UpdateLayer',
  'Commit',
  'ScheduleStyleRecalculation',
  'HitTest',
  'IntersectionObserverController::computeIntersections',
  'ParseHTML',
  'ResizeObserverController::DeliverObservations',
]);
const gcEvents = new Set([
  'MinorGC',
  'MajorGC',
  'V8.GC_SCAVENGER',
  'V8.GC_MARK_COMPACTOR',
  'BlinkGC.AtomicPhase',
  'V8.GCIncrementalMarking',
  'V8.GCFinalizeMC',
  'ThreadState::performIdleLazySweep',
  'V8.GC_MC_INCREMENTAL',
  'V8.GC_SCAVENGER_BACKGROUND',
  'CppGC.AtomicMark',
  'V8.GC_MC_BACKGROUND_MARKING',
]);

/** A C++ name without its parameter list and namespaces' noise. */
const shortName = (name) =>
  name
    .replace(/\(.*$/, '')
    .replace(/\(anonymous namespace\)::/g, '')
    .replace(/^lumencore::/, '');

/** Self time (ms) per function from the profiler's samples inside [from, to] (trace microseconds). */
function profileSelfTimes(events, thread, windows) {
  const [pid, tid] = thread.split(':').map(Number);
  const profiles = new Map();
  for (const e of events) {
    if (e.pid !== pid) continue;
    if (e.name === 'Profile') profiles.set(e.id, { start: e.args.data.startTime, nodes: new Map(), samples: [], deltas: [], tid: e.tid });
  }
  for (const e of events) {
    if (e.pid !== pid || e.name !== 'ProfileChunk') continue;
    const p = profiles.get(e.id);
    if (p === undefined) continue;
    const data = e.args.data;
    for (const node of data.cpuProfile?.nodes ?? []) p.nodes.set(node.id, node);
    p.samples.push(...(data.cpuProfile?.samples ?? []));
    p.deltas.push(...(data.timeDeltas ?? []));
  }
  const results = windows.map(() => new Map());
  for (const p of profiles.values()) {
    if (p.tid !== tid) continue;
    let t = p.start;
    for (let i = 0; i < p.samples.length; i++) {
      t += p.deltas[i] ?? 0;
      const next = t + (p.deltas[i + 1] ?? 0);
      const node = p.nodes.get(p.samples[i]);
      if (node === undefined) continue;
      const f = node.callFrame;
      if (f.functionName === '(idle)' || f.functionName === '(program)' || f.functionName === '(root)') continue;
      const key = f.url?.endsWith('.wasm')
        ? `wasm ${shortName(f.functionName)}`
        : `${f.functionName || '(anonymous)'} ${(f.url ?? '').split('/').pop()}:${f.lineNumber + 1}`;
      windows.forEach(([from, to], k) => {
        if (t >= from && t <= to) results[k].set(key, (results[k].get(key) ?? 0) + (next - t) / 1000);
      });
    }
  }
  return results;
}

/**
 * The long tasks of the page's main thread in `events` (over `limit` ms), each with
 * its duration, what started it, its time by kind and its costliest functions.
 */
export function longTasks(events, limit = 50) {
  const thread = mainThread(events);
  if (thread === null) return [];
  const [pid, tid] = thread.split(':').map(Number);
  const own = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' && typeof e.dur === 'number');
  own.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const tasks = own.filter((e) => e.name === 'RunTask' && e.dur / 1000 > limit);
  const windows = tasks.map((t) => [t.ts, t.ts + t.dur]);
  const selfTimes = profileSelfTimes(events, thread, windows);
  return tasks.map((task, k) => {
    const end = task.ts + task.dur;
    const inside = own.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= end);
    const kinds = { script: 0, rendering: 0, gc: 0 };
    const top = new Map();
    let coveredUntil = -1;
    for (const e of inside) {
      if (wrappers.has(e.name)) continue;
      if (renderingEvents.has(e.name)) kinds.rendering += e.dur / 1000;
      if (gcEvents.has(e.name)) kinds.gc += e.dur / 1000;
      if (e.ts >= coveredUntil && !renderingEvents.has(e.name)) {
        // Outermost events only: what the task ran.
        top.set(label(e), (top.get(label(e)) ?? 0) + e.dur / 1000);
        coveredUntil = e.ts + e.dur;
      }
    }
    const functions = [...selfTimes[k]].sort((a, b) => b[1] - a[1]).slice(0, 8);
    // The longest events inside, whatever they are (for tasks whose time is not in script).
    const longest = inside
      .filter((e) => !wrappers.has(e.name))
      .sort((a, b) => b.dur - a.dur)
      .slice(0, 6)
      .map((e) => `${label(e)} ${(e.dur / 1000).toFixed(1)}${typeof e.tdur === 'number' ? ` (cpu ${(e.tdur / 1000).toFixed(1)})` : ''}`);
    return {
      ms: Math.round(task.dur / 1000),
      // The thread's own running time: far below the wall time when the machine's load took the core away.
      cpu: typeof task.tdur === 'number' ? Math.round(task.tdur / 1000) : null,
      ran: [...top]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 4)
        .map(([name, ms]) => `${name} ${ms.toFixed(1)}`),
      rendering: Math.round(kinds.rendering),
      gc: Math.round(kinds.gc),
      longest,
      functions: functions.map(([name, ms]) => `${name} ${ms.toFixed(1)}`),
    };
  });
}

/**
 * Every task of the page's main thread grouped by what it ran (its outermost
 * event, and the function a timer or frame callback called): count, total and
 * largest thread time (ms), busiest first.
 */
export function taskKinds(events) {
  const thread = mainThread(events);
  if (thread === null) return [];
  const [pid, tid] = thread.split(':').map(Number);
  const own = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' && typeof e.dur === 'number');
  own.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const kinds = new Map();
  let task = null;
  let name = null;
  const close = () => {
    if (task === null) return;
    const cpu = (task.tdur ?? task.dur) / 1000;
    const k = kinds.get(name ?? '(other)') ?? { count: 0, cpu: 0, max: 0, wall: 0, windows: [] };
    k.windows.push([task.ts, task.ts + task.dur]);
    k.count++;
    k.cpu += cpu;
    k.wall = Math.max(k.wall, task.dur / 1000);
    k.max = Math.max(k.max, cpu);
    kinds.set(name ?? '(other)', k);
  };
  for (const e of own) {
    if (e.name === 'RunTask') {
      if (task !== null && e.ts < task.ts + task.dur) continue;
      close();
      task = e;
      name = null;
      continue;
    }
    if (task === null || e.ts >= task.ts + task.dur || wrappers.has(e.name)) continue;
    if (name === null) name = label(e);
    else if (!name.includes(' → ') && e.name === 'FunctionCall' && /^(timer|animation frame|event)/.test(name))
      name = `${name} → ${label(e)}`;
  }
  close();
  const sorted = [...kinds].sort((a, b) => b[1].cpu - a[1].cpu);
  // The costliest functions of the busiest kinds.
  const top = sorted.slice(0, 4);
  const windows = top.flatMap(([, k], i) => k.windows.map((w) => [...w, i]));
  const times = profileSelfTimes(events, thread, windows);
  top.forEach(([, k], i) => {
    const sum = new Map();
    windows.forEach((w, j) => {
      if (w[2] !== i) return;
      for (const [f, ms] of times[j]) sum.set(f, (sum.get(f) ?? 0) + ms);
    });
    k.functions = [...sum]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 6)
      .map(([f, ms]) => `${f} ${ms.toFixed(1)}`);
  });
  return sorted;
}

/** The main thread's busiest functions over the whole trace (self ms), for a summary. */
export function busiestFunctions(events, count = 12) {
  const thread = mainThread(events);
  if (thread === null) return [];
  const times = profileSelfTimes(events, thread, [[-Infinity, Infinity]])[0];
  return [...times]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, ms]) => `${name} ${ms.toFixed(1)}`);
}

/**
 * The page's main-thread tasks in `events` by their own running time (the thread's
 * time, which the machine's other load does not stretch): the most any one took
 * and how many took over `limit` ms.
 */
export function threadTimes(events, limit = 50) {
  const thread = mainThread(events);
  if (thread === null) return { most: 0, over: 0 };
  const [pid, tid] = thread.split(':').map(Number);
  let most = 0;
  let over = 0;
  for (const e of events) {
    if (e.pid !== pid || e.tid !== tid || e.ph !== 'X' || e.name !== 'RunTask' || typeof e.tdur !== 'number') continue;
    const ms = e.tdur / 1000;
    most = Math.max(most, ms);
    if (ms > limit) over++;
  }
  return { most: Math.round(most), over };
}

/** The page's main thread's own running time over the whole trace (ms, the tasks' thread time). */
export function mainThreadTime(events) {
  const thread = mainThread(events);
  if (thread === null) return 0;
  const [pid, tid] = thread.split(':').map(Number);
  let ms = 0;
  for (const e of events) {
    if (e.pid === pid && e.tid === tid && e.ph === 'X' && e.name === 'RunTask' && typeof e.tdur === 'number') ms += e.tdur / 1000;
  }
  return ms;
}

/** Runs `run()` under a trace; answers the long tasks and, with `verbose`, the busiest functions. */
export async function traceLongTasks(page, run, { limit = 50, verbose = false, keep = (events) => events } = {}) {
  const events = keep(await traceEvents(page, run));
  const tasks = longTasks(events, limit);
  return verbose ? { tasks, busiest: busiestFunctions(events), kinds: taskKinds(events) } : { tasks };
}

/** Prints what `traceLongTasks` answered under a heading. */
export function printLongTasks(heading, { tasks, busiest, kinds }, verboseTasks = busiest !== undefined) {
  const longest = tasks.reduce((m, t) => Math.max(m, t.ms), 0);
  const cpu = tasks.reduce((m, t) => Math.max(m, t.cpu ?? 0), 0);
  console.log(`${heading}: ${tasks.length} task(s) over the limit, longest ${longest} ms (most cpu in one: ${cpu} ms)`);
  for (const t of [...tasks].sort((a, b) => b.ms - a.ms).slice(0, 5)) {
    console.log(`  ${t.ms} ms (cpu ${t.cpu ?? '?'}, rendering ${t.rendering}, gc ${t.gc}): ${t.ran.join('; ')}`);
    if (verboseTasks) console.log(`    events: ${t.longest.join('; ')}`);
    for (const f of t.functions) console.log(`      ${f}`);
  }
  if (kinds) {
    console.log('  tasks by kind (count, thread ms in all, most in one, longest wall ms):');
    for (const [name, k] of kinds.slice(0, 10)) {
      console.log(`      ${name}: ${k.count}, ${k.cpu.toFixed(0)}, ${k.max.toFixed(1)}, ${k.wall.toFixed(0)}`);
      for (const f of k.functions ?? []) console.log(`          ${f}`);
    }
  }
  if (busiest) {
    console.log('  busiest functions over the whole gesture (self ms):');
    for (const f of busiest) console.log(`      ${f}`);
  }
}

/**
 * The long tasks (over 50 ms) the page's own observer sees while `run` goes on and
 * for `settleMs` after: their count and the longest (ms). With `threads`, the gesture
 * runs under a light trace too, which adds the most thread time one task took and the
 * count of tasks with over 50 ms of it (the page's own work, whatever the machine's
 * load). With `trace`, a full trace with the profiler: what ran in each long task is
 * printed under `heading` (the profiler's own start is let pass before the observer starts).
 */
export async function measureLongTasks(
  page,
  heading,
  run,
  { trace = false, threads = false, verbose = false, save = null, settleMs = 500 } = {},
) {
  const observe = () =>
    page.evaluate(() => {
      window.__longTasks = [];
      window.__longTaskObserver?.disconnect();
      window.__longTaskObserver = new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => e.duration)));
      window.__longTaskObserver.observe({ type: 'longtask' });
    });
  const gesture = async () => {
    await observe();
    await run();
    await page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), settleMs);
  };
  let thread = null;
  const keep = (events) => {
    if (save !== null) writeFileSync(join(save, `${heading.replace(/[^A-Za-z0-9]+/g, '-')}-${Date.now()}.json`), JSON.stringify(events));
    return events;
  };
  if (trace) printLongTasks(heading, await traceLongTasks(page, gesture, { verbose, keep }));
  else if (threads) thread = threadTimes(keep(await traceEvents(page, gesture, false)));
  else await gesture();
  const seen = await page.evaluate(() => ({ over50: window.__longTasks.length, longest: Math.round(Math.max(0, ...window.__longTasks)) }));
  return thread === null ? seen : { ...seen, threadMost: thread.most, threadOver50: thread.over };
}

export const referenceCase = 'reference: the idle page running 8 ms of script per frame for 4 s';

/**
 * The machine's own share of long tasks: the page, otherwise idle, runs 8 ms of
 * script per animation frame (each frame's work bounded by the clock) for 4 s,
 * measured as a gesture is. On a quiet machine no task comes near 50 ms; what
 * this case shows is what the machine's load adds to any gesture.
 */
export function measureReference(page, options) {
  return measureLongTasks(
    page,
    referenceCase,
    () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const end = performance.now() + 4000;
            const frame = () => {
              const until = performance.now() + 8;
              let x = 0;
              while (performance.now() < until) x = Math.sqrt(x + 1);
              if (performance.now() < end) requestAnimationFrame(frame);
              else resolve(x);
            };
            requestAnimationFrame(frame);
          }),
      ),
    options,
  );
}

/** Drags the mouse across `box` at mid-height from `from` to `to` (fractions of its width) in `moves` steps. */
export async function dragAcross(page, box, from, to, moves = 60) {
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + from * box.width, y);
  await page.mouse.down();
  for (let i = 1; i <= moves; i++) await page.mouse.move(box.x + (from + ((to - from) * i) / moves) * box.width, y);
  await page.mouse.up();
}

/** A drag across the 3-D view that turns it: 60 moves to the right, swaying up and down. */
export async function turn3dView(page) {
  const box = await page.getByTestId('view-3d').boundingBox();
  const x = box.x + box.width / 2 - 100;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 0; i < 60; i++) await page.mouse.move(x + i * 4, y + Math.sin(i / 8) * 40);
  await page.mouse.up();
}

/**
 * The script's common options: --runs N, --threads, --trace, --verbose, --save DIR
 * (each gesture's trace, for chrome://tracing), --slow N (the page's processor N times
 * slower: what is the page's own work then stands out from the machine's stalls).
 */
export function measureOptions(argv = process.argv) {
  const at = argv.indexOf('--runs');
  const saveAt = argv.indexOf('--save');
  const slowAt = argv.indexOf('--slow');
  return {
    slow: slowAt > 0 ? Math.max(1, Number(argv[slowAt + 1]) || 1) : 1,
    runs: at > 0 ? Math.max(1, Number(argv[at + 1]) || 1) : 3,
    save: saveAt > 0 ? argv[saveAt + 1] : null,
    threads: argv.includes('--threads'),
    trace: argv.includes('--trace'),
    verbose: argv.includes('--verbose'),
  };
}

/** Runs the page's processor `rate` times slower than the machine's (DevTools' throttling) for the rest of its life. */
export async function slowDown(page, rate) {
  if (!(rate > 1)) return;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
}

/** Collects each case's figures over the runs and prints them as a table at the end. */
export class RunFigures {
  #cases = new Map();

  add(name, figures) {
    if (!this.#cases.has(name)) this.#cases.set(name, []);
    this.#cases.get(name).push(figures);
  }

  print(runs, slow = 1) {
    if (slow > 1) console.log(`\n(the page's processor ${slow} times slower than the machine's)`);
    const threads = [...this.#cases.values()].some((list) => list.some((r) => r.threadMost !== undefined));
    console.log(
      `\nlong tasks over ${runs} run(s), per run: count over 50 ms / longest ms` +
        (threads ? ' [tasks with over 50 ms of thread time / most thread time in one task, ms]' : '') +
        ':',
    );
    const text = (r) => `${r.over50}/${r.longest}` + (r.threadMost !== undefined ? ` [${r.threadOver50}/${r.threadMost}]` : '');
    for (const [name, list] of this.#cases) console.log(`${name}: ${list.map(text).join('  ')}`);
  }
}
