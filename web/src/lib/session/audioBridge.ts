// The audio bridge: inside the plug-in it stands where the stand-alone page has
// its worklet oscillator, so the page's audio engine runs unchanged. The
// engine's oscillator messages become editor messages for the plug-in, whose
// native engine makes the sound; the plug-in's "live" reports come back as the
// oscillator's position and modulation reports. Tables come as the frames'
// samples (the plug-in prepares its own mip levels), or as the worklet takes
// them, as mip chains. Page thread only.
import {
  echoCache,
  fitsTableBudget,
  floatsToBase64,
  forgetTableEcho,
  isFrameEcho,
  isParamEcho,
  isTableEcho,
  onPluginMessage,
  postToPlugin,
  postWhenReady,
  stableJson,
  tableTooLarge,
  type PluginMessage,
} from '$lib/bridge';
import type { SampleFrameMessage, SampleTableMessage } from '$lib/audio/audioOutput';
import type { OscAttachment, OscParam, OscPort } from '$lib/audio/oscNode';

export interface AudioBridgeOptions {
  /** True while a dialog preview plays: its tables are sent marked as a preview, which the plug-in plays without storing. */
  previewing?: () => boolean;
  /** The page table's frames, whose exact samples the bridge sends in place of the mip chains' first level. */
  pageFrames?: () => readonly Float32Array[];
  /** Told why a table was not sent (one over the plug-in's size budget). */
  refuse?: (text: string) => void;
}

/** The parameters that reach the plug-in; the scan rates stay in the page. */
export const positionParams = ['position', 'positionY', 'positionZ'] as const;

/**
 * A mip chain's first level is its frame after a transform round trip: equal
 * to the frame up to rounding. Within this share of the frame's peak, the
 * chain is taken to be the page frame's.
 */
const roundTripTolerance = 1e-4;

/** True when `level0` is `frame` up to the rounding of a transform round trip. */
export function isRoundTripOf(frame: Float32Array, level0: Float32Array): boolean {
  if (frame.length !== level0.length) return false;
  let peak = 0;
  let diff = 0;
  for (let i = 0; i < frame.length; i++) {
    const a = frame[i];
    const d = Math.abs(a - level0[i]);
    if (!(d <= diff)) diff = d;
    const m = Math.abs(a);
    if (m > peak) peak = m;
  }
  return diff <= roundTripTolerance * Math.max(peak, 1e-6);
}

/** A "table" or "frame" message, with the frames' samples or their mip chains. */
type TableOsc = Omit<SampleTableMessage, 'samples'> & { samples?: unknown; frames?: unknown };
type FrameOsc = Omit<SampleFrameMessage, 'samples'> & { samples?: unknown; mips?: unknown };

const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 1;

export function createAudioBridge(options: AudioBridgeOptions = {}): OscAttachment {
  const previewing = options.previewing ?? (() => false);
  const pageFrames = options.pageFrames ?? (() => []);
  const refuse = options.refuse ?? ((text: string) => console.warn(text));
  /** Frame size of the last "table" handled (0: none yet). */
  let frameSize = 0;

  /**
   * The samples to send for frame `index`: the page's own frame when the chain
   * is the page frame's (never its round-tripped copy, so that an echo of the
   * plug-in's table is bit for bit that table), else the chain's first level.
   */
  function samplesOf(index: number, chain: Float32Array, n: number): Float32Array {
    const level0 = chain.subarray(0, n);
    if (previewing()) return level0;
    const frame = pageFrames()[index];
    return frame !== undefined && isRoundTripOf(frame, level0) ? frame : level0;
  }

  const marked = (message: PluginMessage): PluginMessage => (previewing() ? { ...message, preview: true } : message);

  /** The frames' samples of a "table" message: as they came, or each chain's first level. */
  function tableSamples(osc: TableOsc, n: number): readonly Float32Array[] | null {
    const { samples, frames } = osc;
    if (samples !== undefined) {
      const exact = Array.isArray(samples) && samples.every((f) => f instanceof Float32Array && f.length === n);
      return exact ? (samples as Float32Array[]) : null;
    }
    return Array.isArray(frames) ? (frames as Float32Array[]).map((chain, i) => samplesOf(i, chain, n)) : null;
  }

  function sendTable(osc: TableOsc): void {
    const n = osc.n;
    const count = Array.isArray(osc.samples) ? osc.samples.length : Array.isArray(osc.frames) ? osc.frames.length : -1;
    if (!isCount(n) || count < 0) return;
    if (!fitsTableBudget(n * count)) {
      // The plug-in would refuse it; its frames must not reach the table it keeps.
      frameSize = 0;
      refuse(tableTooLarge);
      return;
    }
    const frames = tableSamples(osc, n);
    if (frames === null) return;
    frameSize = n;
    // The plug-in's own table coming back is no news to it.
    if (!previewing() && isTableEcho(n, osc.rows, osc.layers, frames)) return;
    forgetTableEcho();
    const data = new Float32Array(n * frames.length);
    frames.forEach((frame, i) => data.set(frame, i * n));
    postWhenReady(marked({ type: 'table', frameSize: n, rows: osc.rows, layers: osc.layers, data: floatsToBase64(data) }));
  }

  /** The frame's samples of a "frame" message: as they came, or its chain's first level. */
  function frameSamples(osc: FrameOsc): Float32Array | null {
    const { samples, mips } = osc;
    if (samples !== undefined) return samples instanceof Float32Array && samples.length === frameSize ? samples : null;
    return mips instanceof Float32Array && mips.length >= frameSize ? samplesOf(osc.index, mips, frameSize) : null;
  }

  function sendFrame(osc: FrameOsc): void {
    if (frameSize === 0) return;
    const data = frameSamples(osc);
    if (data === null) return;
    if (!previewing() && isFrameEcho(osc.index, data)) return;
    forgetTableEcho();
    postWhenReady(marked({ type: 'frame', index: osc.index, data: floatsToBase64(data) }));
  }

  const port: OscPort = {
    onmessage: null,
    postMessage(message: unknown) {
      if (message === null || typeof message !== 'object') return;
      const msg = message as { type?: unknown; synth?: unknown };
      switch (msg.type) {
        case 'table':
          sendTable(message as TableOsc);
          break;
        case 'frame':
          sendFrame(message as FrameOsc);
          break;
        case 'noteOn':
        case 'noteOff':
        case 'allOff':
          postToPlugin({ type: 'worklet', msg });
          break;
        case 'scanFrom':
          break;
        case 'synth': {
          const text = stableJson(msg.synth);
          if (text === echoCache.synth) return;
          echoCache.synth = text;
          postWhenReady({ type: 'worklet', msg });
          break;
        }
        default:
          postWhenReady({ type: 'worklet', msg });
      }
    },
  };

  function positionParam(name: string): OscParam {
    let current = 0;
    const set = (value: number) => {
      current = value;
      if (isParamEcho(name, value)) return;
      echoCache.params.set(name, value);
      postWhenReady({ type: 'param', name, value });
    };
    return {
      get value() {
        return current;
      },
      set value(v: number) {
        set(v);
      },
      setValueAtTime: (value: number) => set(value),
      setTargetAtTime: (value: number) => set(value),
    };
  }

  const inert: OscParam = { value: 0, setValueAtTime: () => {}, setTargetAtTime: () => {} };
  Object.defineProperty(inert, 'value', { get: () => 0, set: () => {} });
  const params = new Map<string, OscParam>(positionParams.map((name) => [name, positionParam(name)]));

  onPluginMessage('live', (message) => {
    const deliver = (data: Record<string, unknown>) => port.onmessage?.({ data });
    const position = message.position;
    if (Array.isArray(position)) deliver({ type: 'position', x: position[0], y: position[1], z: position[2] });
    const mod = message.mod;
    deliver({ ...(mod !== null && typeof mod === 'object' ? (mod as Record<string, unknown>) : {}), type: 'mod' });
  });

  return {
    context: { currentTime: 0, state: 'running', resume: () => Promise.resolve() },
    node: { port, parameters: { get: (name: string) => params.get(name) ?? inert } },
  };
}
