// How long a note waits behind a whole-table change on its way to the page's own
// oscillator, in the built stand-alone page. For each table size:
//   noteOff           a held note released, nothing else (the reference)
//   noteOn            a note started, nothing else (the reference)
//   noteOff behind    a whole-table step made and a note released in the same task
//   noteOn behind     the same with a note started
//   noteOn behind undo  that step undone and a note started in the same task
// The delay runs from the post (the audio clock then) to the render quantum whose
// output first shows it: a recorder node behind the oscillator marks the first
// silent and the first sounding quantum (the notes have a 1 ms attack and release).
// Run after `npm run build`:
//   node scripts/noteDelayTimes.mjs [--runs N] [--sizes 256x2048,1024x4096]
import { withEngine } from '../e2e/pageEngine.mjs';
import { untilValue } from '../e2e/shellPage.mjs';
import { CaseFigures, eachTableRun, tableRunOptions } from '../bench/tableRuns.mjs';

const { runs, sizes } = tableRunOptions();
const QUANTUM = 128;

/** Before the page's scripts: keeps the audio context and the oscillator node the page makes. */
function keepAudio() {
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.__context = this;
    }
  };
  const Node = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Node {
    constructor(context, name, options) {
      super(context, name, options);
      if (name === 'wavetable-osc') window.__osc = this;
    }
  };
}

/** The recorder: posts the frame of each quantum where its input turns silent or sounding. */
const recorderSource = `
class Edges extends AudioWorkletProcessor {
  constructor() { super(); this.sounding = false; }
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    let peak = 0;
    if (channel) for (let i = 0; i < channel.length; i++) peak = Math.max(peak, Math.abs(channel[i]));
    const sounding = peak > 1e-9;
    if (sounding !== this.sounding) {
      this.sounding = sounding;
      this.port.postMessage({ sounding, frame: currentFrame });
    }
    return true;
  }
}
registerProcessor('note-delay-edges', Edges);
`;

/** Starts the audio with a note, gives it a 1 ms attack and release, and puts the recorder behind the oscillator. */
async function startAudio(page) {
  await withEngine(page, async (e) => {
    await e.noteOn(60);
    const s = e.synth;
    e.setSynth({ ...s, adsr: { ...s.adsr, a: 0.001, r: 0.001 } });
  });
  await page.evaluate(async (source) => {
    const context = window.__context;
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(context, 'note-delay-edges', { numberOfInputs: 1, numberOfOutputs: 0 });
    window.__edges = [];
    recorder.port.onmessage = (event) => window.__edges.push(event.data);
    window.__osc.connect(recorder);
    window.__recorder = recorder;
  }, recorderSource);
  await settle(page, true);
}

const pause = (page, ms) => page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), ms);

/** Waits until the engine has sent everything, the worklet has had time to switch, and the output is as `sounding`. */
async function settle(page, sounding) {
  await withEngine(page, (e) => e.settled());
  await pause(page, 3000);
  const edges = await page.evaluate(() => window.__edges);
  const now = edges.at(-1)?.sounding ?? false;
  if (now !== sounding) throw new Error(`the output is ${now ? 'sounding' : 'silent'} after settling`);
}

/**
 * In one page task: the table `change` ("step", "undo" or none), then the note
 * message once the shell has handed the table to the engine. Answers the audio
 * clock (s) at the post and the count of edges seen before it.
 */
function post(page, change, note) {
  return withEngine(
    page,
    async (e, { change, note }) => {
      const link = document.querySelector('link[rel="modulepreload"][href*="/table-"]');
      const mod = await import(link.href);
      const t = Object.values(mod).find(
        (v) => v !== null && typeof v === 'object' && 'frames' in v && typeof v.transformFrame === 'function',
      );
      const before = e.tables.page;
      if (change === 'step') t.apply(t.frames.map((f) => f.map((v) => v * 0.9)));
      if (change === 'undo') t.undo();
      // The shell's effect hands the table over in a microtask: wait for it, in the same task.
      for (let i = 0; change !== null && e.tables.page === before; i++) {
        if (i > 10000) throw new Error('the shell did not hand the table over');
        await new Promise((r) => queueMicrotask(r));
      }
      const seen = window.__edges.length;
      const at = window.__context.currentTime;
      if (note === 'on') void e.noteOn(60);
      else e.noteOff();
      return { at, seen };
    },
    { change, note },
  );
}

/** Posts, then waits for the output to turn; answers the delay in ms. */
async function delay(page, change, note) {
  const { at, seen } = await post(page, change, note);
  const sounding = note === 'on';
  const edge = await untilValue(
    () => page.evaluate((seen) => window.__edges.slice(seen), seen),
    (edges) => edges.some((e) => e.sounding === sounding),
    `the output to turn ${sounding ? 'sounding' : 'silent'}`,
    60000,
  ).then((edges) => edges.find((e) => e.sounding === sounding));
  const rate = await page.evaluate(() => window.__context.sampleRate);
  await settle(page, sounding);
  return { ms: (edge.frame / rate - at) * 1000, quanta: (edge.frame / rate - at) * (rate / QUANTUM) };
}

const results = new CaseFigures();
const add = (name, figures) => results.add(name, figures);

await eachTableRun({ runs, sizes }, { viewport: { width: 1400, height: 900 }, init: keepAudio }, async (page, shape) => {
  await withEngine(page, (e) => e.settled());
  await startAudio(page);
  add(`${shape} noteOff`, await delay(page, null, 'off'));
  add(`${shape} noteOn`, await delay(page, null, 'on'));
  add(`${shape} noteOff behind a whole-table step`, await delay(page, 'step', 'off'));
  add(`${shape} noteOn behind a whole-table step`, await delay(page, 'step', 'on'));
  await delay(page, null, 'off');
  add(`${shape} noteOn behind its undo`, await delay(page, 'undo', 'on'));
});

console.log(`\nover ${runs} run(s), per run: delay from the post to the first quantum that shows it, ms (render quanta of ${QUANTUM})`);
for (const [name, list] of results) {
  console.log(`${name}: ${list.map((r) => `${r.ms.toFixed(1)} (${r.quanta.toFixed(1)})`).join('   ')}`);
}
