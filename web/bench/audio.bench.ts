// Cost of one 128-sample render quantum of the page's oscillator with eight
// sounding voices, in the native engine's benchmark cases (bench/synth_bench),
// for the native/JavaScript cost ratio per voice-sample. The oscillator runs
// as the page ships it: bundled into one module, as the worklet module is
// (the test runner's own module loading would add a property read to every
// use of an imported name).
import { fileURLToPath } from 'node:url';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { build, type Rolldown } from 'vite';
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import type { WavetableOsc } from '../src/worklet/wavetableOsc';
import { benchCases, benchRig, type BenchRig } from '../test/audio/benchCases';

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
setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc') as () => void;

describe('oscillator quantum, 8 voices', () => {
  for (const c of benchCases) {
    let rig: BenchRig | null = null;
    bench(c.name, () => rig!.quantum(), {
      time: 1000,
      warmupTime: 300,
      // Each case is set up just before it runs, and measured warm and from a
      // clean heap, not amid the garbage of setting up the others.
      setup(_task, mode) {
        if (rig === null) {
          rig = benchRig(c, Osc);
          for (let i = 0; i < 3000; i++) rig.quantum();
        }
        if (mode === 'run') collect();
      },
    });
  }
});
