// Input-to-screen latency from a Chromium trace: the compositor's `EventLatency`
// spans run from the moment an input event was made to the moment the frame that
// shows its effect was presented. The measuring scripts trace a scripted gesture
// with `inputCategories` added and read the spans of the event types they care about
// (MOUSE_DRAGGED for a pencil stroke, MOUSE_RELEASED for a click's selection).
//
// Each span is split into stages (nested spans with the same id). The ones printed
// say whose time it is: the wait for the page's next animation frame (input is
// dispatched once per frame), the page's handling of the event, the page's frame
// work up to its commit (drawing, style, layout, paint), the page's compositor and
// the browser's display compositor holding the finished frame for their own frame
// deadlines (which the page does not control), and the draw itself. A run whose
// latency jumps by a frame while the page's stages stay the same is the compositors'.
import { mainThreadTime, threadTimes, traceEvents } from './longTasks.mjs';

export const inputCategories = ['cc', 'benchmark', 'input', 'latencyInfo'];

/**
 * The `EventLatency` spans of the given event types in time order, each as its start
 * and a map of the span's own time and its stages' (ms, by the trace's names).
 */
function latencySpans(events, types) {
  // Ids are small counters that come back: a stage belongs to the span of its id open at the time.
  const key = (e) => `${e.pid}:${e.id2?.local ?? e.id2?.global ?? e.id}`;
  const timed = events.filter((e) => e.ph === 'b' || e.ph === 'e').sort((a, b) => a.ts - b.ts);
  const open = new Map();
  const done = [];
  for (const e of timed) {
    const k = key(e);
    if (e.name === 'EventLatency') {
      if (e.ph === 'b') open.set(k, { type: e.args?.event_latency?.event_type, ts: e.ts, begun: new Map(), ms: new Map() });
      else if (open.has(k)) {
        const span = open.get(k);
        open.delete(k);
        span.ms.set('EventLatency', (e.ts - span.ts) / 1000);
        if (types.includes(span.type)) done.push({ ts: span.ts, ms: span.ms });
      }
      continue;
    }
    const span = open.get(k);
    if (span === undefined) continue;
    if (e.ph === 'b') span.begun.set(e.name, e.ts);
    else if (span.begun.has(e.name)) span.ms.set(e.name, (e.ts - span.begun.get(e.name)) / 1000);
  }
  return done;
}

/** The `EventLatency` spans (ms) of the given event types, in time order. */
export function eventLatencies(events, types) {
  return latencySpans(events, types).map((span) => span.ms.get('EventLatency'));
}

/** The stages printed, by the trace's names. */
export const latencyStages = [
  ['RendererCompositorToMain', "wait for the page's frame"],
  ['RendererMainProcessing', 'page handles the event'],
  ['RendererMainFinishedToCommit', "page's frame work to commit"],
  ['EndActivateToSubmitCompositorFrame', "page's compositor holds it"],
  ['ReceiveCompositorFrameToStartDraw', 'display compositor holds it'],
  ['StartDrawToSwapStart', 'draw'],
];
const holds = ['EndActivateToSubmitCompositorFrame', 'ReceiveCompositorFrameToStartDraw'];

/**
 * The stages of the `EventLatency` spans of the given event types: for each stage of
 * `latencyStages` its median (ms), and the median latency without the compositors'
 * holds (each span less its own).
 */
export function eventStages(events, types) {
  const spans = latencySpans(events, types).map((span) => span.ms);
  const median = (name) =>
    quantile(
      spans.filter((m) => m.has(name)).map((m) => m.get(name)),
      0.5,
    );
  const stages = Object.fromEntries(latencyStages.map(([name]) => [name, median(name)]));
  const withoutHolds = spans.map((m) => holds.reduce((ms, name) => ms - (m.get(name) ?? 0), m.get('EventLatency')));
  return { stages, withoutHolds: quantile(withoutHolds, 0.5) };
}

/** The value at fraction `q` of the sorted values (nearest rank). */
export function quantile(values, q) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

/**
 * Runs `gesture()` under a trace and answers the latencies of the event `types`
 * (median, 95th percentile, count), the most thread time one main-thread task took,
 * and the main thread's own running time per event (which the machine's other load
 * does not stretch, unlike the latencies).
 */
export async function measureLatency(page, types, gesture) {
  const events = await traceEvents(page, gesture, false, inputCategories);
  const spans = eventLatencies(events, types);
  const { stages, withoutHolds } = eventStages(events, types);
  return {
    median: quantile(spans, 0.5),
    withoutHolds,
    stages,
    p95: quantile(spans, 0.95),
    count: spans.length,
    longestTask: threadTimes(events).most,
    perEvent: spans.length > 0 ? mainThreadTime(events) / spans.length : NaN,
  };
}

/** Moves the mouse through `points` one every `intervalMs` (a mouse's report rate), without waiting on the page. */
export async function pacedMoves(page, points, intervalMs = 8) {
  const start = Date.now();
  for (let i = 0; i < points.length; i++) {
    const due = start + i * intervalMs;
    const wait = due - Date.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    await page.mouse.move(points[i].x, points[i].y);
  }
}

/** Drags from `from` to `to` in `moves` steps, swaying `sway` px up and down on the way. */
export async function sweep(page, from, to, moves = 60, sway = 30) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= moves; i++) {
    const t = i / moves;
    await page.mouse.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + sway * Math.sin(t * 12));
  }
  await page.mouse.up();
}

/** Prints each case: the runs' medians, 95th percentiles, stages and longest tasks. */
export function printLatencies(cases) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  for (const [name, runs] of cases) {
    console.log(`${name}:`);
    console.log(`  median ms: ${runs.map((r) => f(r.median)).join(', ')}`);
    console.log(`  95th percentile ms: ${runs.map((r) => f(r.p95)).join(', ')}`);
    console.log(`  median ms without the compositors' holds: ${runs.map((r) => f(r.withoutHolds)).join(', ')}`);
    for (const [name, text] of latencyStages) console.log(`    ${text}, median ms: ${runs.map((r) => f(r.stages[name])).join(', ')}`);
    console.log(`  main-thread ms per event: ${runs.map((r) => f(r.perEvent)).join(', ')}`);
    console.log(
      `  events: ${runs.map((r) => r.count).join(', ')}; most thread ms in one task: ${runs.map((r) => r.longestTask).join(', ')}`,
    );
  }
}
