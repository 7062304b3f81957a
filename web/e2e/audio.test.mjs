// The built oscillator module in Chromium: an offline audio context loads it
// from the page's assets and renders a note, which must match the same module
// run in Node sample for sample.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { openBrowser } from './browser.mjs';
import { withEngine } from './pageEngine.mjs';
import { distDir, serveDist } from './server.mjs';
import { withTable } from './pageTable.mjs';
import { loadTable, until, withPage } from './shellPage.mjs';

const RATE = 48000;
const QUANTUM = 128;

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

async function workletFile() {
  const files = await readdir(join(distDir, 'assets'));
  const file = files.find((name) => /^wt-processor-[A-Za-z0-9_-]+\.js$/.test(name));
  assert.ok(file, 'the build holds the oscillator module as assets/wt-processor-<hash>.js');
  return file;
}

/** Mip level lengths as the library gives them, for frames of n samples. */
function mipLengths(n) {
  const levels = Math.floor(Math.log2(Math.max(Math.floor(n / 2), 1))) + 1;
  return Array.from({ length: levels }, (_, k) => {
    const h = Math.max(1, Math.floor(n / 2) >> k);
    let p = 1;
    while (p <= 2 * h) p *= 2;
    return Math.max(8, Math.min(p, Math.max(n, 8)));
  });
}

/**
 * A two-column table of sums of sines, band-limited per level by leaving out
 * the harmonics a level cannot hold; as plain lists so it can cross into the page.
 */
function tableMessage(n = 256) {
  const lengths = mipLengths(n);
  const partials = [
    [[1, 0.8]],
    [
      [1, 0.5],
      [3, 0.3],
      [40, 0.01],
    ],
  ];
  const frames = partials.map((frame) =>
    lengths.flatMap((len, k) => {
      const top = Math.max(1, Math.floor(n / 2) >> k);
      return Array.from({ length: len }, (_, i) =>
        frame.reduce((sum, [h, a]) => (h <= top ? sum + a * Math.sin((2 * Math.PI * h * i) / len + 0.3) : sum), 0),
      );
    }),
  );
  return { type: 'table', n, rows: 1, layers: 1, levels: lengths.length, lengths, frames };
}

const notes = [{ type: 'noteOn', note: 60, velocity: 1 }];
const params = { position: 0.4, positionY: 0, positionZ: 0, scanRate: 0, scanRateY: 0, scanRateZ: 0 };

/** The built module run in Node under stand-ins for the worklet scope. */
async function renderInNode(file, messages, quanta) {
  const source = await readFile(join(distDir, 'assets', file), 'utf8');
  let Processor;
  class AudioWorkletProcessor {
    port = { onmessage: null, postMessage() {} };
  }
  runInNewContext(source, {
    AudioWorkletProcessor,
    sampleRate: RATE,
    registerProcessor: (name, processor) => {
      assert.equal(name, 'wavetable-osc');
      Processor = processor;
    },
    Math,
    Float32Array,
    Float64Array,
    Int32Array,
    Uint8Array,
    Uint32Array,
    Array,
    Number,
    Object,
    Error,
    String,
  });
  const processor = new Processor();
  for (const data of messages) processor.port.onmessage({ data: structuredClone(data) });
  const parameters = Object.fromEntries(Object.entries(params).map(([k, v]) => [k, new Float32Array([v])]));
  const out = new Float32Array(quanta * QUANTUM);
  for (let q = 0; q < quanta; q++) {
    const left = out.subarray(q * QUANTUM, (q + 1) * QUANTUM);
    processor.process([], [[left, new Float32Array(QUANTUM)]], parameters);
  }
  return out;
}

describe('the oscillator module in Chromium', () => {
  it('renders a note in an offline audio context as it does in Node', async () => {
    const file = await workletFile();
    const table = tableMessage();
    const browser = await openBrowser();
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(`${server.origin}/`);
      const rendered = await page.evaluate(
        async ({ url, table, notes, params, rate }) => {
          const context = new OfflineAudioContext(2, Math.round(rate * 0.25), rate);
          await context.audioWorklet.addModule(url);
          const node = new AudioWorkletNode(context, 'wavetable-osc', {
            numberOfInputs: 0,
            numberOfOutputs: 1,
            outputChannelCount: [2],
          });
          for (const [name, value] of Object.entries(params)) node.parameters.get(name).value = value;
          node.connect(context.destination);
          const reports = [];
          node.port.onmessage = (event) => reports.push(event.data.type);
          node.port.postMessage({ ...table, frames: table.frames.map((f) => Float32Array.from(f)) });
          node.port.postMessage({ type: 'frame', index: 9, mips: new Float32Array(4) });
          for (const message of notes) node.port.postMessage(message);
          // Messages reach the processor between quanta, while the offline render
          // pauses: pause after each of the first quanta.
          for (let q = 1; q <= 40; q++) context.suspend((q * 128) / rate).then(() => context.resume());
          const buffer = await context.startRendering();
          return {
            left: Array.from(buffer.getChannelData(0)),
            right: Array.from(buffer.getChannelData(1)),
            reports,
          };
        },
        { url: `/assets/${file}`, table, notes, params, rate: RATE },
      );
      assert.deepEqual(errors, []);
      const left = Float32Array.from(rendered.left);
      assert.deepEqual(rendered.right, rendered.left, 'both channels carry the same signal');
      assert.ok(!rendered.reports.includes('error'), 'the processor renders without failing');

      // The messages reach the processor before some quantum: the note starts there.
      const onset = left.findIndex((v) => v !== 0);
      assert.ok(onset >= 0 && onset % QUANTUM === 0 && onset < RATE * 0.05, `the note starts on a quantum (${onset})`);
      const quanta = (left.length - onset) / QUANTUM;
      const node = await renderInNode(file, [table, ...notes], Math.floor(quanta));
      let worst = 0;
      for (let i = 0; i < node.length; i++) worst = Math.max(worst, Math.abs(left[onset + i] - node[i]));
      assert.ok(worst < 1e-6, `Chromium and Node render the same samples (largest difference ${worst})`);

      // Middle C: about 261.6 cycles per second.
      const second = left.subarray(onset + 4800, onset + 4800 + 4800);
      let rises = 0;
      for (let i = 1; i < second.length; i++) if (second[i - 1] < 0 && second[i] >= 0) rises++;
      assert.ok(Math.abs(rises * 10 - 261.6) < 15, `the note plays at middle C (${rises * 10} Hz)`);
    } finally {
      await browser.close();
    }
  });
});

/** Before the page's scripts: keeps every audio context and oscillator node the page creates. */
function recordAudio() {
  window.__contexts = [];
  window.__oscillators = [];
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.__contexts.push(this);
    }
  };
  const Node = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Node {
    constructor(context, name, options) {
      super(context, name, options);
      window.__oscillators.push(this);
      // Listen to what the oscillator plays.
      this.__analyser = context.createAnalyser();
      this.__analyser.fftSize = 2048;
      this.connect(this.__analyser);
    }
  };
}

/** The RMS of the last 2048 samples the page's oscillator played. */
const oscillatorLevel = (page) =>
  page.evaluate(() => {
    const node = window.__oscillators.at(-1);
    if (node === undefined) return 0;
    const data = new Float32Array(node.__analyser.fftSize);
    node.__analyser.getFloatTimeDomainData(data);
    return Math.sqrt(data.reduce((sum, v) => sum + v * v, 0) / data.length);
  });

describe('the page plays through the oscillator', () => {
  it('plays a held computer key in the stand-alone page and falls silent after its release', async () => {
    await withPage(server, { init: recordAudio }, async (page) => {
      await page.keyboard.down('z');
      await until(async () => (await oscillatorLevel(page)) > 0.01, 'the oscillator to sound', 20000);
      const state = await page.evaluate(() => ({
        contexts: window.__contexts.length,
        nodes: window.__oscillators.length,
        running: window.__contexts[0].state,
      }));
      assert.deepEqual(state, { contexts: 1, nodes: 1, running: 'running' });
      await page.keyboard.up('z');
      await until(async () => (await oscillatorLevel(page)) === 0, 'silence after the release', 20000);
    });
  });

  it('switches a held note to large tables that reach the oscillator in parts', async () => {
    await withPage(server, { init: recordAudio }, async (page) => {
      await page.keyboard.down('z');
      await until(async () => (await oscillatorLevel(page)) > 0.01, 'the oscillator to sound', 20000);
      // 64 silent frames of 2048 samples, then 64 sounding ones: each too large to go whole.
      await withTable(page, (t) =>
        t.load(
          'Silent',
          Array.from({ length: 64 }, () => new Float32Array(2048)),
        ),
      );
      await until(async () => (await oscillatorLevel(page)) === 0, 'the silent table to play', 20000);
      await loadTable(page, { name: 'Sines', count: 64, size: 2048 });
      await until(async () => (await oscillatorLevel(page)) > 0.01, 'the sounding table to play', 20000);
      await page.keyboard.up('z');
    });
  });

  it('makes no sound of its own inside the plug-in', async () => {
    await withPage(server, { plugin: true, init: recordAudio }, async (page) => {
      await page.keyboard.down('z');
      await page.keyboard.up('z');
      await page.keyboard.press(' ');
      // The engine itself, asked for a note and a preview, uses the plug-in's bridge or nothing.
      const answers = await withEngine(page, async (engine) => {
        const frames = [new Float32Array(256).fill(0.5)];
        const outcome = (p) =>
          p.then(
            () => 'started',
            (e) => e.message,
          );
        return [await outcome(engine.noteOn(60)), await outcome(engine.startPreview(frames, 1, 48))];
      });
      // Without the plug-in's bridge they fail; with it they reach the plug-in. Never a context of its own.
      assert.equal(answers.length, 2);
      const made = await page.evaluate(() => [window.__contexts.length, window.__oscillators.length]);
      assert.deepEqual(made, [0, 0]);
    });
  });
});
