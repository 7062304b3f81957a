// What a Chromium trace shows of the page's audio: the gaps between the render
// calls of the oscillator's worklet (one per render quantum, on the realtime
// audio-worklet thread), the longest tasks that thread ran between them (the
// messages it took in, and its collector's own tasks), and the page's longest
// main-thread task. Used by scripts/tableTransferTimes.mjs; trace with
// `audioCategories` added.

import { mainThread } from './longTasks.mjs';

/** The trace categories that time the worklet's render calls. */
export const audioCategories = ['webaudio', 'disabled-by-default-webaudio.audionode'];

const renderCall = 'AudioWorkletHandler::Process';

function threadNames(events) {
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  return names;
}

/**
 * The worklet thread's figures in `events`: render calls counted, the longest
 * gap between the starts of two in a row and how many gaps were over
 * `limit` ms, when the longest began and what the thread ran inside it, and the
 * longest task that was no render (ms).
 */
export function processGaps(events, limit = 20) {
  const names = threadNames(events);
  const onWorklet = (e) => /AudioWorklet/.test(names.get(`${e.pid}:${e.tid}`) ?? '');
  const callEvents = events.filter((e) => e.ph === 'X' && e.name === renderCall && onWorklet(e));
  const calls = callEvents.map((e) => e.ts).sort((a, b) => a - b);
  let longest = 0;
  let over = 0;
  let at = 0;
  for (let i = 1; i < calls.length; i++) {
    const gap = (calls[i] - calls[i - 1]) / 1000;
    if (gap > longest) at = calls[i - 1];
    longest = Math.max(longest, gap);
    if (gap > limit) over++;
  }
  // What else the worklet thread ran inside the longest gap (no render call in it), longest first.
  const rendering = (e) => callEvents.some((c) => c.ts < e.ts + e.dur && c.ts + c.dur > e.ts);
  const inside = events
    .filter((e) => e.ph === 'X' && onWorklet(e) && e.ts > at && e.ts < at + longest * 1000 && !rendering(e))
    .sort((a, b) => b.dur - a.dur)
    .slice(0, 5)
    .map((e) => `${e.name} ${round1(e.dur / 1000)}`);
  // A task with no render call inside: the worklet taking a message, or its collector
  // (a collection, or the sweeper freeing what one found dead) running on its own.
  const renders = events.filter((e) => e.ph === 'X' && e.name === 'RealtimeAudioDestinationHandler::Render' && onWorklet(e));
  const collecting = events.filter(
    (e) =>
      e.ph === 'X' &&
      onWorklet(e) &&
      (gcEvents.has(e.name) ||
        (e.name === 'ThreadControllerImpl::RunTask' && /sweep|heap\//i.test(e.args?.src_func ?? e.args?.src_file ?? ''))),
  );
  let message = 0;
  let collector = 0;
  let longestTask = null;
  for (const task of events) {
    if (task.ph !== 'X' || task.name !== 'RunTask' || !onWorklet(task)) continue;
    const end = task.ts + task.dur;
    if (renders.some((r) => r.ts >= task.ts && r.ts < end)) continue;
    const ms = task.dur / 1000;
    if (collecting.some((e) => e.ts >= task.ts && e.ts < end)) collector = Math.max(collector, ms);
    else message = Math.max(message, ms);
    if (longestTask === null || task.dur > longestTask.dur) longestTask = task;
  }
  // What the longest of those ran, longest first.
  const ran =
    longestTask === null
      ? []
      : events
          .filter(
            (e) =>
              e !== longestTask &&
              e.ph === 'X' &&
              onWorklet(e) &&
              e.ts >= longestTask.ts &&
              e.ts + e.dur <= longestTask.ts + longestTask.dur,
          )
          .sort((a, b) => b.dur - a.dur)
          .slice(0, 5)
          .map(
            (e) => `${e.name}${e.args?.src_func ? ` (${e.args.src_func.replace(/\(.*$/, '').slice(-60)})` : ''} ${round1(e.dur / 1000)}`,
          );
  // When the longest gap began, in ms after the first render call (the audio's start in a first note).
  const gapAt = calls.length > 0 ? round1((at - calls[0]) / 1000) : 0;
  return {
    calls: calls.length,
    longestGap: round1(longest),
    gapAt,
    gapsOver: over,
    longestMessageTask: round1(message),
    longestCollectorTask: round1(collector),
    longestTaskRan: ran,
    inside,
  };
}

/** The collector's events on a thread. */
const gcEvents = new Set([
  'MajorGC',
  'MinorGC',
  'V8.GCFinalizeMC',
  'V8.GCScavenger',
  'V8.GCIncrementalMarking',
  'V8.GCIncrementalMarkingStart',
]);

/** The page's longest main-thread task in `events`: wall and thread time (ms). */
export function longestMainTask(events) {
  const thread = mainThread(events);
  if (thread === null) return { wall: 0, cpu: 0 };
  let wall = 0;
  let cpu = 0;
  for (const e of events) {
    if (`${e.pid}:${e.tid}` !== thread || e.ph !== 'X' || e.name !== 'RunTask') continue;
    wall = Math.max(wall, e.dur / 1000);
    if (typeof e.tdur === 'number') cpu = Math.max(cpu, e.tdur / 1000);
  }
  return { wall: round1(wall), cpu: round1(cpu) };
}

const round1 = (x) => Math.round(x * 10) / 10;
