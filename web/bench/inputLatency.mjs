// Input-to-screen latency from a Chromium trace: the compositor's `EventLatency`
// spans run from the moment an input event was made to the moment the frame that
// shows its effect was presented. The measuring scripts trace a scripted gesture
// with `inputCategories` added and read the spans of the event types they care about
// (MOUSE_DRAGGED for a pencil stroke, MOUSE_RELEASED for a click's selection).
import { mainThreadTime, threadTimes, traceEvents } from './longTasks.mjs';

export const inputCategories = ['cc', 'benchmark', 'input', 'latencyInfo'];

/** The `EventLatency` spans (ms) of the given event types, in time order. */
export function eventLatencies(events, types) {
  const begun = new Map();
  const spans = [];
  for (const e of events) {
    if (e.name !== 'EventLatency') continue;
    const id = `${e.pid}:${e.id2?.local ?? e.id2?.global ?? e.id}`;
    if (e.ph === 'b') begun.set(id, e);
    else if (e.ph === 'e' && begun.has(id)) {
      const start = begun.get(id);
      begun.delete(id);
      const type = start.args?.event_latency?.event_type;
      if (types.includes(type)) spans.push({ ts: start.ts, ms: (e.ts - start.ts) / 1000 });
    }
  }
  return spans.sort((a, b) => a.ts - b.ts).map((s) => s.ms);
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
  return {
    median: quantile(spans, 0.5),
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

/** Prints one line per case: the runs' medians, 95th percentiles and longest tasks. */
export function printLatencies(cases) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  for (const [name, runs] of cases) {
    console.log(`${name}:`);
    console.log(`  median ms: ${runs.map((r) => f(r.median)).join(', ')}`);
    console.log(`  95th percentile ms: ${runs.map((r) => f(r.p95)).join(', ')}`);
    console.log(`  main-thread ms per event: ${runs.map((r) => f(r.perEvent)).join(', ')}`);
    console.log(
      `  events: ${runs.map((r) => r.count).join(', ')}; most thread ms in one task: ${runs.map((r) => r.longestTask).join(', ')}`,
    );
  }
}
