// The audio-worklet module of the page's oscillator: registers the
// "wavetable-osc" processor, a thin shell around WavetableOsc that hands it the
// port's messages and each render quantum.

import { PARAM_DESCRIPTORS, PROCESSOR_NAME } from './messages';
import { WavetableOsc, type ParamValues } from './wavetableOsc';

// The worklet scope's globals (the page's TypeScript library has no worklet scope).
interface WorkletPort {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
}
declare abstract class AudioWorkletProcessor {
  readonly port: WorkletPort;
}
declare const sampleRate: number;
declare function registerProcessor(name: string, processor: new () => AudioWorkletProcessor): void;

export class WavetableOscProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors() {
    return PARAM_DESCRIPTORS;
  }

  private readonly osc: WavetableOsc;

  constructor() {
    super();
    this.osc = new WavetableOsc(sampleRate, (report, transfer) => this.port.postMessage(report, transfer ?? []));
    this.port.onmessage = (event) => this.osc.onMessage(event.data);
  }

  process(_inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParamValues): boolean {
    return this.osc.process(outputs[0], parameters);
  }
}

registerProcessor(PROCESSOR_NAME, WavetableOscProcessor);
