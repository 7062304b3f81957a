// The browser's own audio decoder, for the formats the wavetable library does not read.

/** Offline decoding resamples to the context's rate. */
export const browserDecodeRate = 44100;

export interface BrowserDecoded {
  sampleRate: number;
  samples: Float32Array;
}

/** Decodes a copy of the bytes and mixes the channels to mono (each channel divided by the count). */
export async function decodeWithBrowser(bytes: Uint8Array, name: string): Promise<BrowserDecoded> {
  let buffer: AudioBuffer;
  try {
    const context = new OfflineAudioContext(1, 1, browserDecodeRate);
    buffer = await context.decodeAudioData(bytes.slice().buffer);
  } catch {
    throw new Error(`“${name}” isn’t an audio format this system can decode.`);
  }
  const samples = new Float32Array(buffer.length);
  const channels = buffer.numberOfChannels;
  for (let c = 0; c < channels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < data.length; i++) samples[i] += data[i] / channels;
  }
  return { sampleRate: buffer.sampleRate, samples };
}
