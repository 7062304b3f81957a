// AIFF and AIFF-C recordings, read on the page for browsers whose audio decoder
// has none: PCM of 1 to 32 bits (big-endian, or little-endian 'sowt') and 32- or
// 64-bit floats, mixed to mono the way the wavetable library mixes a WAV file, so
// the same recording reads the same from either format. Every size in the file is
// checked against the bytes that are really there before anything is allocated.
import { plural } from '$lib/text/plural';

export interface AiffAudio {
  sampleRate: number;
  channels: number;
  bitsPerSample: number;
  /** Mono samples. */
  samples: Float32Array;
}

/** A file that is AIFF but cannot be read; the message says why. */
export class AiffError extends Error {}

/** How one sample is stored: bytes per sample, byte order and kind. */
interface Encoding {
  bytes: number;
  little: boolean;
  float: boolean;
}

/** AIFF-C compression types read here (the plain AIFF form counts as "NONE"). */
const encodings: Readonly<Record<string, (bits: number) => Encoding>> = {
  NONE: (bits) => ({ bytes: Math.ceil(bits / 8), little: false, float: false }),
  twos: (bits) => ({ bytes: Math.ceil(bits / 8), little: false, float: false }),
  sowt: (bits) => ({ bytes: Math.ceil(bits / 8), little: true, float: false }),
  in24: () => ({ bytes: 3, little: false, float: false }),
  in32: () => ({ bytes: 4, little: false, float: false }),
  '23ni': () => ({ bytes: 3, little: true, float: false }),
  '42ni': () => ({ bytes: 4, little: true, float: false }),
  fl32: () => ({ bytes: 4, little: false, float: true }),
  FL32: () => ({ bytes: 4, little: false, float: true }),
  fl64: () => ({ bytes: 8, little: false, float: true }),
  FL64: () => ({ bytes: 8, little: false, float: true }),
};

/** The integer kinds above that take their size from the COMM chunk's sample size. */
const sizedByComm = new Set(['NONE', 'twos', 'sowt']);

const maxPcmBits = 32;
/** Sample rates a recording may declare, in Hz (the range of a WAV file's rate field). */
const minRate = 1;
const maxRate = 0xffff_ffff;

const tagAt = (bytes: Uint8Array, at: number): string => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);

/** True when the bytes start like an AIFF or AIFF-C file. */
export function isAiff(bytes: Uint8Array): boolean {
  if (bytes.length < 12 || tagAt(bytes, 0) !== 'FORM') return false;
  const form = tagAt(bytes, 8);
  return form === 'AIFF' || form === 'AIFC';
}

/**
 * The 80-bit extended float of a COMM chunk (sign, 15-bit exponent, 64-bit
 * mantissa with its integer bit) as a number.
 */
export function readExtended(view: DataView, at: number): number {
  const head = view.getUint16(at);
  const sign = head >> 15 ? -1 : 1;
  const exponent = head & 0x7fff;
  const mantissa = view.getUint32(at + 2) * 2 ** 32 + view.getUint32(at + 6);
  if (exponent === 0x7fff) return mantissa === 0 ? sign * Infinity : NaN;
  if (mantissa === 0) return 0;
  return sign * mantissa * 2 ** (exponent - 16383 - 63);
}

interface Comm {
  channels: number;
  frames: number;
  bits: number;
  rate: number;
  compression: string;
}

function readComm(body: Uint8Array, compressed: boolean): Comm {
  if (body.length < (compressed ? 22 : 18)) throw new AiffError('the COMM chunk is cut short');
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  const channels = view.getInt16(0);
  if (channels <= 0) throw new AiffError(`it declares ${plural(channels, 'channel')}`);
  const rate = readExtended(view, 8);
  if (!(rate >= minRate && rate <= maxRate)) throw new AiffError(`its sample rate (${rate} Hz) isn’t usable`);
  return {
    channels,
    frames: view.getUint32(2),
    bits: view.getInt16(6),
    rate: Math.round(rate),
    compression: compressed ? tagAt(body, 18) : 'NONE',
  };
}

function encodingOf(comm: Comm): Encoding {
  const make = encodings[comm.compression];
  if (make === undefined) throw new AiffError(`its compression “${comm.compression.trim()}” isn’t supported`);
  if (sizedByComm.has(comm.compression) && (comm.bits < 1 || comm.bits > maxPcmBits)) {
    throw new AiffError(`${comm.bits}-bit samples aren’t supported`);
  }
  return make(comm.bits);
}

/** One sample as a 32-bit float, scaled as the library scales WAV samples of that width. */
function sampleReader(view: DataView, encoding: Encoding): (at: number) => number {
  const { little } = encoding;
  if (encoding.float) return encoding.bytes === 4 ? (at) => view.getFloat32(at, little) : (at) => Math.fround(view.getFloat64(at, little));
  switch (encoding.bytes) {
    case 1:
      return (at) => view.getInt8(at) * 2 ** -7;
    case 2:
      return (at) => view.getInt16(at, little) * 2 ** -15;
    case 3:
      return little
        ? (at) => ((view.getInt8(at + 2) << 16) | view.getUint16(at, true)) * 2 ** -23
        : (at) => ((view.getInt16(at) << 8) | view.getUint8(at + 2)) * 2 ** -23;
    default:
      return (at) => Math.fround(view.getInt32(at, little)) * 2 ** -31;
  }
}

/** Reads an AIFF or AIFF-C file to mono samples at its own rate; bad input throws an `AiffError`. */
export function readAiff(bytes: Uint8Array): AiffAudio {
  if (!isAiff(bytes)) throw new AiffError('it isn’t an AIFF file');
  const compressed = tagAt(bytes, 8) === 'AIFC';
  let comm: Comm | null = null;
  let sound: Uint8Array | null = null;
  // The chunks, walked to the end of the bytes (a FORM size that is wrong is common
  // and harmless); a size past the end cuts that chunk's body to what is there.
  for (let at = 12; bytes.length - at >= 8;) {
    const id = tagAt(bytes, at);
    const declared = new DataView(bytes.buffer, bytes.byteOffset + at + 4, 4).getUint32(0);
    const start = at + 8;
    const body = bytes.subarray(start, start + Math.min(declared, bytes.length - start));
    if (id === 'COMM' && comm === null) comm = readComm(body, compressed);
    else if (id === 'SSND' && sound === null) sound = body;
    // Bodies of odd length are followed by one pad byte.
    at = start + declared + (declared & 1);
  }
  if (comm === null) throw new AiffError('it has no COMM chunk');
  const encoding = encodingOf(comm);
  if (sound === null) throw new AiffError('it has no SSND chunk');
  if (sound.length < 8) throw new AiffError('the SSND chunk is cut short');
  const view = new DataView(sound.buffer, sound.byteOffset, sound.byteLength);
  const first = 8 + view.getUint32(0);
  const stride = comm.channels * encoding.bytes;
  // A recording whose sound data ends early reads as far as it goes.
  const count = Math.min(comm.frames, Math.floor(Math.max(0, sound.length - first) / stride));
  if (count === 0) throw new AiffError('it holds no sound');

  const read = sampleReader(view, encoding);
  const reciprocal = Math.fround(1 / comm.channels);
  const samples = new Float32Array(count);
  for (let i = 0, frame = first; i < count; i++, frame += stride) {
    // The sum in channel order from −0 in single precision, times 1 / channels: the library's WAV mix.
    let sum = -0;
    for (let c = 0; c < comm.channels; c++) sum = Math.fround(sum + read(frame + c * encoding.bytes));
    samples[i] = sum * reciprocal;
  }
  return {
    sampleRate: comm.rate,
    channels: comm.channels,
    bitsPerSample: encoding.float ? encoding.bytes * 8 : comm.bits,
    samples,
  };
}
