// Small WAV files written byte by byte, with the chunks the tests need.

export interface WavSpec {
  /** Mono samples in -1..1, written as 16-bit PCM. */
  samples: Float32Array;
  rate?: number;
  /** The text of a "clm " chunk, e.g. "<!>2048". */
  clm?: string;
}

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

function chunk(id: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(8 + body.length + (body.length & 1));
  out.set(ascii(id));
  new DataView(out.buffer).setUint32(4, body.length, true);
  out.set(body, 8);
  return out;
}

export function wavBytes({ samples, rate = 44100, clm }: WavSpec): Uint8Array {
  const fmt = new Uint8Array(16);
  const f = new DataView(fmt.buffer);
  f.setUint16(0, 1, true);
  f.setUint16(2, 1, true);
  f.setUint32(4, rate, true);
  f.setUint32(8, rate * 2, true);
  f.setUint16(12, 2, true);
  f.setUint16(14, 16, true);
  const data = new Uint8Array(samples.length * 2);
  const d = new DataView(data.buffer);
  samples.forEach((v, i) => d.setInt16(i * 2, Math.round(Math.max(-1, Math.min(1, v)) * 32767), true));
  const chunks = [chunk('fmt ', fmt), ...(clm === undefined ? [] : [chunk('clm ', ascii(clm))]), chunk('data', data)];
  const length = 12 + chunks.reduce((n, c) => n + c.length, 0);
  const out = new Uint8Array(length);
  out.set(ascii('RIFF'));
  new DataView(out.buffer).setUint32(4, length - 8, true);
  out.set(ascii('WAVE'), 8);
  let at = 12;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

/** A sine of `cycles` cycles over `length` samples. */
export function sine(length: number, cycles = 1, amp = 0.5): Float32Array {
  return Float32Array.from({ length }, (_, i) => amp * Math.sin((2 * Math.PI * cycles * i) / length));
}

/** 27 distinct waves of 512 samples, each repeated eight times: a sphere file's samples. */
export function sphereSamples(): Float32Array {
  const out = new Float32Array(110592);
  for (let a = 0; a < 27; a++) {
    const wave = sine(512, 1 + (a % 9), 0.2 + a / 40);
    for (let r = 0; r < 8; r++) out.set(wave, a * 4096 + r * 512);
  }
  return out;
}

export const fileOf = (bytes: Uint8Array, name: string, type = ''): File => new File([bytes as BlobPart], name, { type });

/** A file whose reading fails, as a file in a cloud drive that was never downloaded. */
export function unreadableFile(name: string, size = 100): File {
  const file = new File([new Uint8Array(size)], name);
  const fail = () => Promise.reject(new DOMException('The requested file could not be read', 'NotReadableError'));
  Object.defineProperty(file, 'arrayBuffer', { value: fail });
  Object.defineProperty(file, 'slice', { value: () => ({ arrayBuffer: fail }) });
  return file;
}
