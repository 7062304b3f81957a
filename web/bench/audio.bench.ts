// Cost of one 128-sample render quantum of the page's oscillator with eight
// sounding voices, in the native engine's benchmark cases (bench/synth_bench),
// for the native/JavaScript cost ratio per voice-sample.
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import { benchCases, benchRig } from '../test/audio/benchCases';

await init();

describe('oscillator quantum, 8 voices', () => {
  for (const c of benchCases) {
    const rig = benchRig(c);
    bench(c.name, () => rig.quantum(), { time: 1000, warmupTime: 300 });
  }
});
