// Where the audio engine's sound is made, as the engine sees it: the
// "wavetable-osc" worklet node of the stand-alone page, or the plug-in reached
// through the audio bridge. Both come as an oscillator node in a context
// (oscNode.ts); `oscOutput` wraps such a pair in the few calls the engine makes.

import type { OscMessage, ParamName } from '../../worklet/messages';
import type { OscAttachment } from './oscNode';

/**
 * How an output takes tables: each frame's mip chain ("table", "frame"); the
 * same, with large changes in parts whose buffers are handed over ("tableStart",
 * "tablePart", "tableEnd": the worklet oscillator); or the frames' samples only
 * (the plug-in, which prepares its own mip levels).
 */
export type TableForm = 'chains' | 'chainParts' | 'samples';

/** A whole table as its frames' samples, for an output that takes samples. */
export interface SampleTableMessage {
  type: 'table';
  n: number;
  rows: number;
  layers: number;
  samples: readonly Float32Array[];
}

/** One frame's new samples, for a table of unchanged shape and frame size. */
export interface SampleFrameMessage {
  type: 'frame';
  index: number;
  samples: Float32Array;
}

export type OutputMessage = OscMessage | SampleTableMessage | SampleFrameMessage;

export interface AudioOutput {
  readonly tableForm: TableForm;
  /** Posts a message to the oscillator; `transfer` lists buffers handed over with it. */
  post(message: OutputMessage, transfer?: Transferable[]): void;
  /** Gives a parameter its value outright (a new oscillator's starting values). */
  write(name: ParamName, value: number): void;
  /** Sets a parameter from now. */
  set(name: ParamName, value: number): void;
  /** Moves a parameter toward `value` from now, with the time constant `seconds`. */
  move(name: ParamName, value: number, seconds: number): void;
  /** Resumes an output the browser suspended (it may need a user gesture; a refusal is ignored). */
  wake(): void;
  /** Hands the oscillator's reports ("position", "mod", "error") to `receive`. */
  listen(receive: (report: unknown) => void): void;
}

/** The output of an oscillator node in its context, taking tables in `tableForm`. */
export function oscOutput({ context, node }: OscAttachment, tableForm: TableForm): AudioOutput {
  const param = (name: ParamName) => node.parameters.get(name);
  return {
    tableForm,
    post(message, transfer) {
      if (transfer === undefined) node.port.postMessage(message);
      else node.port.postMessage(message, transfer);
    },
    write(name, value) {
      const p = param(name);
      if (p !== undefined) p.value = value;
    },
    set: (name, value) => void param(name)?.setValueAtTime(value, context.currentTime),
    move: (name, value, seconds) => void param(name)?.setTargetAtTime(value, context.currentTime, seconds),
    wake() {
      if (context.state === 'suspended') context.resume().catch(() => {});
    },
    listen(receive) {
      node.port.onmessage = (event) => receive(event.data);
    },
  };
}
