// The worklet module under stand-ins for the worklet scope's globals: it
// registers "wavetable-osc" with its six parameters, hands port messages to
// the oscillator and renders into its two output channels.

import { afterAll, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { MipCache, tableMessage } from '$lib/audio/mipChains';
import { PARAM_NAMES } from '../../src/worklet/messages';
import { richTable } from './fixtures';

await init();

interface Port {
  onmessage: ((event: { data: unknown }) => void) | null;
  postMessage(message: unknown): void;
}
interface Processor {
  port: Port;
  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: Record<string, Float32Array>): boolean;
}
type ProcessorClass = (new () => Processor) & { parameterDescriptors: Array<Record<string, unknown>> };

const posted: unknown[] = [];
const registered = new Map<string, ProcessorClass>();
const scope = globalThis as Record<string, unknown>;
scope.sampleRate = 44100;
scope.AudioWorkletProcessor = class {
  port: Port = { onmessage: null, postMessage: (m: unknown) => posted.push(structuredClone(m)) };
};
scope.registerProcessor = (name: string, processor: ProcessorClass) => registered.set(name, processor);
await import('../../src/worklet/wt-processor');

afterAll(() => {
  for (const name of ['sampleRate', 'AudioWorkletProcessor', 'registerProcessor']) delete scope[name];
});

it('registers the oscillator and plays a note through it', () => {
  const Osc = registered.get('wavetable-osc')!;
  expect(Osc).toBeDefined();
  expect(Osc.parameterDescriptors.map((d) => [d.name, d.minValue, d.maxValue, d.automationRate])).toEqual(
    PARAM_NAMES.map((name, i) => [name, 0, i < 3 ? 1 : 20, 'k-rate']),
  );
  const processor = new Osc();
  const cache = new MipCache();
  processor.port.onmessage!({ data: tableMessage(richTable(2, 256, 1), 1, 1, (f) => cache.chain(f)) });
  processor.port.onmessage!({ data: { type: 'noteOn', note: 69, velocity: 1 } });
  const parameters = Object.fromEntries(PARAM_NAMES.map((name) => [name, new Float32Array([0.5])]));
  const outputs = [[new Float32Array(128), new Float32Array(128)]];
  expect(processor.process([], outputs, parameters)).toBe(true);
  const [left, right] = outputs[0];
  expect(left.some((v) => Math.abs(v) > 0.001)).toBe(true);
  expect(right).toEqual(left);
  expect(posted).toContainEqual(expect.objectContaining({ type: 'position' }));
  expect(posted).toContainEqual(expect.objectContaining({ type: 'mod', vel: 1, key: (69 - 60) / 72 }));
});
