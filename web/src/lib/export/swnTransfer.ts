// Playing a sphere into the 4ms SWN as audio: the module records its Waveform
// In while in Sphere Recording Mode. The sphere plays once, 0.25 s after the
// press, at 44,100 Hz on its own audio context.
import { buildSwnSphere } from '$lib/devices';
import { swnSphere } from '$lib/import/swn';
import type { Frame } from '$lib/table/frames';

export const swnLeadIn = 0.25;

export interface SwnTransfer {
  /** 0..1 through the sphere (0 once stopped). */
  progress(): number;
  stop(): void;
  /** Resolves when the sphere has played (or was stopped); the context is closed then. */
  done: Promise<void>;
}

/** The parts of an audio context the transfer uses. */
export type TransferContext = Pick<
  AudioContext,
  'currentTime' | 'destination' | 'resume' | 'close' | 'createBuffer' | 'createBufferSource'
>;

const newContext = (): TransferContext => new AudioContext();

export async function playIntoSwn(frames: readonly Frame[], makeContext: () => TransferContext = newContext): Promise<SwnTransfer> {
  const sphere = buildSwnSphere(frames);
  const context = makeContext();
  try {
    await context.resume();
    const buffer = context.createBuffer(1, sphere.length, swnSphere.sampleRate);
    buffer.copyToChannel(sphere as Float32Array<ArrayBuffer>, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    const start = context.currentTime + swnLeadIn;
    let stopped = false;
    const done = new Promise<void>((resolve) => {
      source.onended = () => {
        void context.close().catch(() => {});
        resolve();
      };
    });
    source.start(start);
    return {
      progress: () => (stopped ? 0 : Math.min(1, Math.max(0, (context.currentTime - start) / buffer.duration))),
      stop() {
        stopped = true;
        try {
          source.stop();
        } catch {
          // Already stopped.
        }
      },
      done,
    };
  } catch (error) {
    void context.close().catch(() => {});
    throw error;
  }
}
