// Cost of one 128-sample render quantum of the page's oscillator with eight
// sounding voices, in the native engine's benchmark cases (bench/synth_bench),
// for the native/JavaScript cost ratio per voice-sample. The oscillator runs
// as the page ships it: bundled into one module, as the worklet module is
// (the test runner's own module loading would add a property read to every
// use of an imported name).
import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import type { WavetableOsc } from '../src/worklet/wavetableOsc';
import { benchCases, benchRig } from '../test/audio/benchCases';

await init();

async function bundledOscillator(): Promise<typeof WavetableOsc> {
  const entry = fileURLToPath(new URL('../src/worklet/wavetableOsc.ts', import.meta.url));
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: { write: false, minify: true, lib: { entry, formats: ['es'], fileName: 'oscillator' } },
  });
  const code = (result as Rolldown.RolldownOutput[])[0].output[0].code;
  const url = `data:text/javascript;base64,${Buffer.from(code).toString('base64')}`;
  return ((await import(/* @vite-ignore */ url)) as { WavetableOsc: typeof WavetableOsc }).WavetableOsc;
}

const Osc = await bundledOscillator();

describe('oscillator quantum, 8 voices', () => {
  for (const c of benchCases) {
    const rig = benchRig(c, Osc);
    bench(c.name, () => rig.quantum(), { time: 1000, warmupTime: 300 });
  }
});
