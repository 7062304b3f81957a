// Browser helpers for the plug-in session: tables in the plug-in's message form,
// and the page's audio engine reached through its preloaded module (the same
// instance the page uses), for previews and notes the page plays.
import { withEngine } from './pageEngine.mjs';

/** A table message member: `count` frames of `size` samples, frame i a sine of harmonic i + 1 with a little noise. */
export function pluginTable({ count, size = 2048, rows = 1, layers = 1, seed = 1 }) {
  const samples = new Float32Array(count * size);
  let s = seed;
  for (let i = 0; i < count; i++) {
    for (let t = 0; t < size; t++) {
      s = (s * 1103515245 + 12345) % 2147483648;
      samples[i * size + t] = 0.8 * Math.sin((2 * Math.PI * (i + 1) * t) / size) + 0.05 * (s / 1073741824 - 1);
    }
  }
  return { frameSize: size, rows, layers, data: Buffer.from(samples.buffer).toString('base64') };
}

/** Runs `action` ("preview", "stopPreview", "noteOn", "noteOff") on the page's audio engine. */
export async function engineDo(page, action, arg = {}) {
  await withEngine(
    page,
    async (engine, { action, arg }) => {
      if (action === 'preview') {
        const frames = Array.from({ length: arg.count }, (_, i) =>
          Float32Array.from({ length: arg.size }, (_, t) => ((t / arg.size) * 2 - 1) * (1 - i / (arg.count + 1))),
        );
        await engine.startPreview(frames, arg.rows ?? 1, 48);
      } else if (action === 'stopPreview') engine.stopPreview();
      else if (action === 'noteOn') await engine.noteOn(arg.note, 0.8);
      else if (action === 'noteOff') engine.noteOff(arg.note);
    },
    { action, arg },
  );
}
