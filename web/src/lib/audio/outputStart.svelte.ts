// Start-up and restarts of the engine's output. The first `ensure` makes it:
// inside the plug-in the audio bridge, at once; outside it a Web Audio context
// with the worklet oscillator behind a gain stage. An oscillator whose
// processor dies is replaced by a new one, a few times at most. Main thread only.

import { isPlugin } from '$lib/bridge/platform';
import { oscOutput, type AudioOutput } from './audioOutput';
import type { OscAttachment, OscNode, StandaloneAudio, StartStandalone } from './oscNode';
import { RestartLimit } from './restartLimit';

/** What the engine needs from its surroundings; tests give their own. */
export interface AudioServices {
  /** Inside the plug-in: the audio bridge makes the sound. */
  isPlugin: boolean;
  /** Creates the plug-in's audio bridge (registered by the plug-in session). */
  createBridge: (() => OscAttachment) | null;
  startStandalone: StartStandalone;
  now: () => number;
  log: (...args: unknown[]) => void;
}

export const defaultServices = (): AudioServices => ({
  isPlugin,
  createBridge: null,
  startStandalone: async (volume) => (await import('./webAudio')).startWebAudio(volume),
  now: () => Date.now(),
  log: (...args) => console.error(...args),
});

/** Shown when the oscillator kept failing and was given up. */
export const AUDIO_STOPPED = 'The audio stopped: the sound engine failed repeatedly. Reload the page to start it again.';

/** What the engine does when an output comes or goes. */
export interface OutputEvents {
  /** An output is in place: the first one, or (`restarted`) one replacing a failed one. */
  attached(output: AudioOutput, restarted: boolean): void;
  /** The oscillator kept failing and was given up. */
  gaveUp(): void;
}

export class OutputStarter {
  /** Set when the audio was given up after repeated failures. */
  stopped = $state<string | null>(null);
  private starting: Promise<void> | null = null;
  private standalone: StandaloneAudio | null = null;
  /** The stand-alone oscillator node in use. */
  private node: OscNode | null = null;
  private readonly restarts: RestartLimit;

  constructor(
    private readonly services: AudioServices,
    private readonly events: OutputEvents,
  ) {
    this.restarts = new RestartLimit(3, 10_000, services.now);
  }

  /** Registers the plug-in session's bridge factory; `ensure` uses it inside the plug-in. */
  useBridge(create: () => OscAttachment): void {
    this.services.createBridge = create;
  }

  /** Starts the output once (the stand-alone one with its output stage at `volume`); later calls share the promise. A failed start may be retried. */
  ensure(volume: number): Promise<void> {
    if (this.starting !== null) return this.starting;
    if (this.stopped !== null) return Promise.reject(new Error(this.stopped));
    if (this.services.isPlugin) {
      try {
        const create = this.services.createBridge;
        if (create === null) throw new Error('The plug-in audio bridge is not available');
        // The plug-in prepares its own mip levels: the bridge takes the frames' samples.
        this.events.attached(oscOutput(create(), 'samples'), false);
        this.starting = Promise.resolve();
      } catch (error) {
        return Promise.reject(error);
      }
      return this.starting;
    }
    this.starting = this.startStandalone(volume).catch((error: unknown) => {
      this.starting = null;
      throw error;
    });
    return this.starting;
  }

  private async startStandalone(volume: number): Promise<void> {
    const audio = await this.services.startStandalone(volume);
    this.standalone = audio;
    this.events.attached(this.newOutput(audio), false);
  }

  private newOutput(audio: StandaloneAudio): AudioOutput {
    let node: OscNode | null = null;
    node = audio.createNode(() => {
      if (node !== null && node === this.node) this.restart();
    });
    this.node = node;
    return oscOutput({ context: audio.context, node }, node.takesTableParts === true ? 'chainParts' : 'chains');
  }

  /** A new oscillator after the old one's processor died; past the limit the audio stays stopped. */
  private restart(): void {
    const audio = this.standalone;
    const failed = this.node;
    if (audio === null || failed === null) return;
    audio.dropNode(failed);
    if (!this.restarts.take()) {
      this.services.log('Wavetable worklet failed again; giving up');
      this.node = null;
      this.stopped = AUDIO_STOPPED;
      this.starting = null;
      this.events.gaveUp();
      return;
    }
    this.services.log('Wavetable worklet failed; restarting it');
    this.events.attached(this.newOutput(audio), true);
  }
}
