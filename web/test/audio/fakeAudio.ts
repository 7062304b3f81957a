// A recording stand-in for the stand-alone audio output: oscillator nodes whose
// posted messages and parameter calls are kept, a context with a settable
// clock and state, and a way to make a node's processor die.

import type { OscContext, OscNode, OscParam, StandaloneAudio } from '$lib/audio/oscNode';
import { PARAM_NAMES } from '../../src/worklet/messages';

export type ParamCall = [kind: 'value' | 'set' | 'target', value: number, time?: number, timeConstant?: number];

export class FakeParam implements OscParam {
  readonly calls: ParamCall[] = [];
  private current = 0;
  get value(): number {
    return this.current;
  }
  set value(v: number) {
    this.current = v;
    this.calls.push(['value', v]);
  }
  setValueAtTime(value: number, time: number): this {
    this.current = value;
    this.calls.push(['set', value, time]);
    return this;
  }
  setTargetAtTime(value: number, time: number, timeConstant: number): this {
    this.current = value;
    this.calls.push(['target', value, time, timeConstant]);
    return this;
  }
}

export class FakeNode implements OscNode {
  readonly posted: Array<Record<string, unknown>> = [];
  /** The buffers handed over with each posted message. */
  readonly transfers: Transferable[][] = [];
  readonly params = new Map(PARAM_NAMES.map((name) => [name as string, new FakeParam()]));
  readonly port = {
    onmessage: null as ((event: { data: unknown }) => void) | null,
    postMessage: (message: unknown, transfer: Transferable[] = []) => {
      this.posted.push(message as Record<string, unknown>);
      this.transfers.push(transfer);
    },
  };
  readonly parameters = { get: (name: string) => this.params.get(name) };
  dropped = false;

  constructor(
    readonly die: () => void,
    readonly takesTableParts = false,
  ) {}

  /** The types of the messages posted so far. */
  types(): string[] {
    return this.posted.map((m) => m.type as string);
  }

  /** A report from the oscillator. */
  report(data: unknown): void {
    this.port.onmessage?.({ data });
  }
}

export class FakeContext implements OscContext {
  currentTime = 0;
  state = 'running';
  resumed = 0;
  async resume(): Promise<void> {
    this.resumed++;
    this.state = 'running';
  }
}

export class FakeAudio implements StandaloneAudio {
  readonly context = new FakeContext();
  readonly nodes: FakeNode[] = [];
  /** Starts made (the output stage is created once per start). */
  starts = 0;
  volume = 0;

  /** With `tableParts`, its nodes take large tables in parts, as the worklet's do. */
  constructor(readonly tableParts = false) {}

  createNode(onFailure: () => void): FakeNode {
    const node = new FakeNode(onFailure, this.tableParts);
    this.nodes.push(node);
    return node;
  }

  dropNode(node: OscNode): void {
    (node as FakeNode).dropped = true;
  }

  get node(): FakeNode {
    return this.nodes[this.nodes.length - 1];
  }
}

/** A start function for the engine that hands out `audio`, or fails while `fail` holds an error. */
export function fakeStart(audio: FakeAudio, control: { fail?: Error; gate?: Promise<void> } = {}) {
  return async (volume: number): Promise<StandaloneAudio> => {
    await control.gate;
    if (control.fail !== undefined) throw control.fail;
    audio.starts++;
    audio.volume = volume;
    return audio;
  };
}
