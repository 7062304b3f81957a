// How whole-table changes reach the page's own oscillator while a note is held,
// in the built stand-alone page: for each table size, the longest gap between
// two render calls of the worklet (and how many gaps were over 20 ms), the
// longest task the worklet thread ran for messages and the longest its
// collector ran on its own, and the page's longest main-thread task, from a
// Chromium trace of each case:
//   idle      the note held, nothing else (the reference)
//   undo      one whole-table step undone
//   redo      that step redone
//   effect    the Inspector's effect slider dragged over every frame and let go
//   first     the first note played on a table loaded before the audio started
// Run after `npm run build`:
//   node scripts/tableTransferTimes.mjs [--runs N] [--sizes 256x2048,1024x4096] [--verbose] [--profile]
// --verbose: what the worklet thread ran inside each case's longest gap and in its
// longest task between render calls; --profile: the
// main-thread tasks over 10 ms with their costliest functions (build with
// `npx vite build --minify false` to read their names).
import { audioCategories, longestMainTask, processGaps } from '../bench/audioGaps.mjs';
import { dragAcross, longTasks, traceEvents } from '../bench/longTasks.mjs';
import { openInspector } from '../e2e/buildPage.mjs';
import { withEngine } from '../e2e/pageEngine.mjs';
import { withTable } from '../e2e/pageTable.mjs';
import { CaseFigures, eachTableRun, tableRunOptions } from '../bench/tableRuns.mjs';

const argv = process.argv;
const { runs, sizes } = tableRunOptions(argv);

/** Before the page's scripts: keeps the audio context the page makes, to read its latency. */
function keepContext() {
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.__context = this;
    }
  };
}

const pageOptions = { viewport: { width: 1400, height: 900 }, init: keepContext };
const pause = (page, ms) => page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), ms);
/** The engine has sent what it was given; the worklet then takes a while to switch. */
const settle = async (page, ms = 2500) => {
  await withEngine(page, (e) => e.settled());
  await pause(page, ms);
};

/** A whole-table step: every frame scaled, as a whole-table tool does. */
const wholeTableStep = (page) => withTable(page, (t) => t.apply(t.frames.map((f) => f.map((v) => v * 0.9))));

async function holdNote(page) {
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.down('z');
  await settle(page, 1500);
}

const profile = argv.includes('--profile');

async function measure(page, run) {
  // A failure inside the trace would otherwise pass unseen.
  let failure = null;
  const events = await traceEvents(page, () => run().catch((error) => (failure = error)), profile, audioCategories);
  if (failure !== null) throw failure;
  return { ...processGaps(events), main: longestMainTask(events), tasks: profile ? longTasks(events, 10) : [] };
}

const results = new CaseFigures();
const add = (name, figures) => results.add(name, figures);

await eachTableRun({ runs, sizes }, pageOptions, async (page, shape, run) => {
  await settle(page, 500);
  add(
    `${shape} first note`,
    await measure(page, async () => {
      await holdNote(page);
      await settle(page);
    }),
  );
  if (run === 0) {
    const latency = await page.evaluate(() => [window.__context?.baseLatency, window.__context?.outputLatency]);
    console.log(`${shape}: base and output latency (s) ${latency.join(', ')}`);
  }
  add(`${shape} idle`, await measure(page, () => pause(page, 2000)));
  await wholeTableStep(page);
  await settle(page);
  add(
    `${shape} undo`,
    await measure(page, async () => {
      await withTable(page, (t) => t.undo());
      await settle(page);
    }),
  );
  add(
    `${shape} redo`,
    await measure(page, async () => {
      await withTable(page, (t) => t.redo());
      await settle(page);
    }),
  );
  const inspector = await openInspector(page);
  await inspector.getByRole('button', { name: 'Select all' }).click();
  const slider = await inspector.getByLabel('Effect amount').boundingBox();
  add(
    `${shape} effect drag and release`,
    await measure(page, async () => {
      await dragAcross(page, slider, 0.5, 0.65, 8);
      await settle(page, 3000);
    }),
  );
  await page.keyboard.up('z');
});

console.log(
  `\nover ${runs} run(s), per run: longest gap between render calls ms (gaps over 20 ms) / longest worklet message task ms / longest worklet collector task ms / longest main-thread task ms (cpu)`,
);
for (const [name, list] of results) {
  const text = (r) =>
    `${r.longestGap} (${r.gapsOver}) / ${r.longestMessageTask} / ${r.longestCollectorTask} / ${r.main.wall} (${r.main.cpu})`;
  console.log(`${name}: ${list.map(text).join('   ')}`);
  if (argv.includes('--verbose'))
    for (const r of list) {
      console.log(`    longest gap ${r.gapAt} ms after the first render call, with: ${r.inside.join('; ')}`);
      console.log(`    longest worklet task between render calls ran: ${r.longestTaskRan.join('; ')}`);
    }
  for (const r of list) {
    for (const t of r.tasks) console.log(`    task ${t.ms} ms (cpu ${t.cpu}): ${t.ran.join('; ')}\n      ${t.functions.join('\n      ')}`);
  }
}
