// What the audio engine drives: an oscillator node with a message port and six
// parameters, in an audio context. In the stand-alone page that is the
// "wavetable-osc" worklet node behind a gain stage; inside the plug-in the
// audio bridge stands in for both with the same shape.

/** The parameter calls the engine makes (an AudioParam, or the bridge's stand-in). */
export interface OscParam {
  value: number;
  setValueAtTime(value: number, time: number): unknown;
  setTargetAtTime(value: number, time: number, timeConstant: number): unknown;
}

export interface OscPort {
  onmessage: ((event: { data: unknown }) => void) | null;
  /** `transfer`: buffers the message hands over (they are unusable here afterwards). */
  postMessage(message: unknown, transfer?: Transferable[]): void;
}

export interface OscNode {
  port: OscPort;
  parameters: { get(name: string): OscParam | undefined };
  /**
   * Takes large tables in parts ("tableStart", "tablePart", "tableEnd") with
   * their buffers handed over, as the worklet oscillator does; otherwise
   * tables come whole ("table" and "frame").
   */
  readonly takesTableParts?: boolean;
}

export interface OscContext {
  readonly currentTime: number;
  readonly state: string;
  resume(): Promise<void>;
}

/** A context with its oscillator node, as the plug-in's audio bridge hands them over. */
export interface OscAttachment {
  context: OscContext;
  node: OscNode;
}

/** The stand-alone page's audio output: one context and gain stage for the page's life. */
export interface StandaloneAudio {
  context: OscContext;
  /**
   * A new oscillator node connected to the output stage. `onFailure` is
   * called when its processor dies.
   */
  createNode(onFailure: () => void): OscNode;
  /** Disconnects a node from the output stage. */
  dropNode(node: OscNode): void;
}

/** Starts the stand-alone output with the output stage at `volume`. */
export type StartStandalone = (volume: number) => Promise<StandaloneAudio>;
