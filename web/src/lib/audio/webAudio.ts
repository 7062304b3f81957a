// The stand-alone page's audio output through Web Audio: an audio context, the
// oscillator's worklet module, and a gain stage between the oscillator nodes
// and the speakers.

import processorUrl from '../../worklet/wt-processor.ts?worker&url';
import { PROCESSOR_NAME } from '../../worklet/messages';
import type { OscNode, StandaloneAudio } from './oscNode';

interface AudioSessionNavigator {
  audioSession?: { type: string };
}

export async function startWebAudio(volume: number): Promise<StandaloneAudio> {
  // Where the platform has audio sessions, play even with the ringer off.
  const session = (navigator as Navigator & AudioSessionNavigator).audioSession;
  if (session !== undefined) {
    try {
      session.type = 'playback';
    } catch {
      // An audio session that refuses the type plays as it is.
    }
  }
  const context = new AudioContext();
  try {
    await context.audioWorklet.addModule(processorUrl);
  } catch (error) {
    void context.close().catch(() => {});
    throw error;
  }
  const gain = new GainNode(context, { gain: volume });
  gain.connect(context.destination);
  return {
    context,
    createNode(onFailure) {
      const node = new AudioWorkletNode(context, PROCESSOR_NAME, {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
      });
      node.onprocessorerror = () => onFailure();
      node.connect(gain);
      return Object.assign(node, { takesTableParts: true }) as unknown as OscNode;
    },
    dropNode(node) {
      const worklet = node as unknown as AudioWorkletNode;
      worklet.onprocessorerror = null;
      worklet.port.onmessage = null;
      worklet.disconnect();
    },
  };
}
