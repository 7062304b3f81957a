// Cost of one 128-sample render quantum of the page's oscillator with eight
// sounding voices, in the native engine's benchmark cases (bench/synth_bench),
// for the native/JavaScript cost ratio per voice-sample. The oscillator runs
// as the page ships it: bundled into one module, as the worklet module is
// (the test runner's own module loading would add a property read to every
// use of an imported name).
import { fileURLToPath } from 'node:url';
import { rolldown } from 'rolldown';
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import type { WavetableOsc } from '../src/worklet/wavetableOsc';
import { benchCases, benchRig } from '../test/audio/benchCases';

await init();

async function bundledOscillator(): Promise<typeof WavetableOsc> {
  const input = fileURLToPath(new URL('../src/worklet/wavetableOsc.ts', import.meta.url));
  const bundle = await rolldown({ input, platform: 'neutral' });
  const { output } = await bundle.generate({ format: 'esm' });
  await bundle.close();
  const url = `data:text/javascript;base64,${Buffer.from(output[0].code).toString('base64')}`;
  return ((await import(/* @vite-ignore */ url)) as { WavetableOsc: typeof WavetableOsc }).WavetableOsc;
}

const Osc = await bundledOscillator();

describe('oscillator quantum, 8 voices', () => {
  for (const c of benchCases) {
    const rig = benchRig(c, Osc);
    bench(c.name, () => rig.quantum(), { time: 1000, warmupTime: 300 });
  }
});
