// Wavetable and audio files for the import tests, written byte by byte.

const ascii = (text) => Buffer.from(text, 'latin1');

function chunk(id, body) {
  const head = Buffer.alloc(8);
  ascii(id).copy(head);
  head.writeUInt32LE(body.length, 4);
  return Buffer.concat([head, body, Buffer.alloc(body.length & 1)]);
}

/** A 16-bit mono WAV of `samples`, with a "clm " chunk when `frameSize` is given. */
export function wavFile(samples, { rate = 44100, frameSize } = {}) {
  const fmt = Buffer.alloc(16);
  fmt.writeUInt16LE(1, 0);
  fmt.writeUInt16LE(1, 2);
  fmt.writeUInt32LE(rate, 4);
  fmt.writeUInt32LE(rate * 2, 8);
  fmt.writeUInt16LE(2, 12);
  fmt.writeUInt16LE(16, 14);
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((v, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, v)) * 32767), i * 2));
  const chunks = [chunk('fmt ', fmt)];
  if (frameSize !== undefined) chunks.push(chunk('clm ', ascii(`<!>${String(frameSize).padStart(4, '0')} 10000000 wavetable`)));
  chunks.push(chunk('data', data));
  const body = Buffer.concat([ascii('WAVE'), ...chunks]);
  const head = Buffer.alloc(8);
  ascii('RIFF').copy(head);
  head.writeUInt32LE(body.length, 4);
  return Buffer.concat([head, body]);
}

/** A float Surge .wt table of `frames` frames of `size` samples, every sample `value`. */
export function surgeFile(frames, size, value) {
  const out = Buffer.alloc(12 + frames * size * 4);
  ascii('vawt').copy(out);
  out.writeUInt32LE(size, 4);
  out.writeUInt16LE(frames, 8);
  out.writeUInt16LE(0, 10);
  for (let i = 0; i < frames * size; i++) out.writeFloatLE(value, 12 + i * 4);
  return out;
}

/** `frames` frames of `size` samples, every sample `value`. */
export const constant = (frames, size, value) => new Array(frames * size).fill(value);
