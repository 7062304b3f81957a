// AIFF and AIFF-C read on the page: recordings written by sox read sample for sample
// as the library reads the same recording as a WAV file, and hostile files are
// refused with a reason instead of crashing or allocating what they declare.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { init } from '$lib/lumencore';
import { AiffError, readAiff, readExtended } from '$lib/import/aiff';
import { decodeAudioFile, decodeWavFile } from '$lib/import/decode';

const dir = mkdtempSync(join(tmpdir(), 'lumentide-aiff-'));

beforeAll(async () => {
  await init();
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const sox = (args: string[]) => execFileSync('sox', args, { stdio: ['ignore', 'pipe', 'pipe'] });
const bytesOf = (path: string) => new Uint8Array(readFileSync(path));

/** A tone written by sox (no dither) as `name`, and the same recording converted by sox to WAV. */
function soxPair(name: string, rate: number, channels: number, encoding: string[], type: string[] = []) {
  const path = join(dir, name);
  const tones = channels === 2 ? ['sine', '440', 'sine', '660'] : ['sine', '440'];
  sox(['-D', '-r', String(rate), '-n', '-c', String(channels), ...encoding, ...type, path, 'synth', '3000s', ...tones, 'vol', '0.8']);
  const wav = join(dir, `${name}.wav`);
  sox(['-D', path, wav]);
  return { aiff: bytesOf(path), wav: bytesOf(wav) };
}

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

/** The 80-bit extended float of a rate (sign 0), as COMM holds it. */
function extended(rate: number): Uint8Array {
  const out = new Uint8Array(10);
  const view = new DataView(out.buffer);
  if (rate === 0) return out;
  const exponent = Math.floor(Math.log2(rate));
  const mantissa = BigInt(Math.round(rate * 2 ** (63 - exponent - 11))) << 11n;
  view.setUint16(0, 16383 + exponent);
  view.setBigUint64(2, mantissa);
  return out;
}

function chunk(id: string, body: Uint8Array, declared = body.length): Uint8Array {
  const out = new Uint8Array(8 + body.length + (body.length & 1));
  out.set(ascii(id));
  new DataView(out.buffer).setUint32(4, declared);
  out.set(body, 8);
  return out;
}

interface CommSpec {
  channels?: number;
  frames: number;
  bits?: number;
  rate?: Uint8Array;
  compression?: string;
}

function comm({ channels = 1, frames, bits = 16, rate = extended(44100), compression }: CommSpec): Uint8Array {
  const body = new Uint8Array(compression === undefined ? 18 : 24);
  const view = new DataView(body.buffer);
  view.setInt16(0, channels);
  view.setUint32(2, frames);
  view.setInt16(6, bits);
  body.set(rate, 8);
  if (compression !== undefined) body.set(ascii(compression), 18); // then an empty name and its pad byte
  return body;
}

function ssnd(data: Uint8Array, offset = 0): Uint8Array {
  const body = new Uint8Array(8 + offset + data.length);
  new DataView(body.buffer).setUint32(0, offset);
  body.set(data, 8 + offset);
  return body;
}

function form(kind: 'AIFF' | 'AIFC', chunks: Uint8Array[]): Uint8Array {
  const length = 12 + chunks.reduce((n, c) => n + c.length, 0);
  const out = new Uint8Array(length);
  out.set(ascii('FORM'));
  new DataView(out.buffer).setUint32(4, length - 8);
  out.set(ascii(kind), 8);
  let at = 12;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

/** 16-bit big-endian samples. */
function int16(values: number[], little = false): Uint8Array {
  const out = new Uint8Array(values.length * 2);
  values.forEach((v, i) => new DataView(out.buffer).setInt16(i * 2, v, little));
  return out;
}

const refusal = (bytes: Uint8Array): string => {
  try {
    readAiff(bytes);
  } catch (error) {
    expect(error).toBeInstanceOf(AiffError);
    return (error as Error).message;
  }
  throw new Error('the file was read');
};

describe('AIFF written by sox', () => {
  const cases: [string, number, number, string[], string[]][] = [
    ['s8.aiff', 44100, 1, ['-b', '8', '-e', 'signed-integer'], []],
    ['s16.aiff', 44100, 1, ['-b', '16', '-e', 'signed-integer'], []],
    ['s24.aiff', 48000, 1, ['-b', '24', '-e', 'signed-integer'], []],
    ['s32.aiff', 96000, 1, ['-b', '32', '-e', 'signed-integer'], []],
    ['stereo16.aiff', 44100, 2, ['-b', '16', '-e', 'signed-integer'], []],
    ['stereo24.aifc', 48000, 2, ['-b', '24', '-e', 'signed-integer'], ['-t', 'aifc']],
    ['f32.aifc', 48000, 1, ['-b', '32', '-e', 'floating-point'], ['-t', 'aifc']],
    ['stereo-f32.aifc', 44100, 2, ['-b', '32', '-e', 'floating-point'], ['-t', 'aifc']],
    ['f64.aifc', 22050, 1, ['-b', '64', '-e', 'floating-point'], ['-t', 'aifc']],
  ];

  it.each(cases)('%s reads bit for bit as the library reads it as WAV', (name, rate, channels, encoding, type) => {
    const { aiff, wav } = soxPair(name, rate, channels, encoding, type);
    const read = readAiff(aiff);
    const expected = decodeWavFile(wav);
    expect([read.sampleRate, read.channels, read.bitsPerSample]).toEqual([rate, channels, expected.bitsPerSample]);
    expect(read.samples).toHaveLength(3000);
    expect(Buffer.from(read.samples.buffer)).toEqual(Buffer.from(expected.samples.buffer));
  });

  it('reads little-endian AIFF-C (sowt) as its big-endian twin', () => {
    const values = [0, 1, -1, 32767, -32768, 12345, -2222];
    const big = readAiff(form('AIFF', [chunk('COMM', comm({ frames: values.length })), chunk('SSND', ssnd(int16(values)))]));
    const little = readAiff(
      form('AIFC', [chunk('COMM', comm({ frames: values.length, compression: 'sowt' })), chunk('SSND', ssnd(int16(values, true)))]),
    );
    expect(Array.from(little.samples)).toEqual(values.map((v) => v / 32768));
    expect(little.samples).toEqual(big.samples);
  });

  it('decodes through the import when the browser decoder refuses, at the file’s own rate', async () => {
    const { aiff, wav } = soxPair('import.aiff', 32000, 1, ['-b', '16'], []);
    // Outside a browser there is no decoder, which counts as its refusal.
    const decoded = await decodeAudioFile(aiff, 'import.aiff');
    expect(decoded.sampleRate).toBe(32000);
    expect(decoded.samples).toEqual(decodeWavFile(wav).samples);
    await expect(decodeAudioFile(aiff.subarray(0, 60), 'cut.aif')).rejects.toThrow(
      '“cut.aif” can’t be read as AIFF: the COMM chunk is cut short.',
    );
    await expect(decodeAudioFile(ascii('not audio at all'), 'x.aif')).rejects.toThrow(
      '“x.aif” isn’t an audio format this system can decode.',
    );
  });
});

describe('hostile AIFF files', () => {
  const commOf = (spec: CommSpec) => chunk('COMM', comm(spec));
  const tone = int16([100, -100, 200, -200]);

  it('refuses what it cannot read, saying why', () => {
    const cases: [string, Uint8Array, string][] = [
      ['not AIFF', ascii('RIFF\0\0\0\0WAVEfmt '), 'it isn’t an AIFF file'],
      ['a COMM cut short', form('AIFF', [chunk('COMM', comm({ frames: 4 }).subarray(0, 12))]), 'the COMM chunk is cut short'],
      [
        'an AIFF-C COMM without compression',
        form('AIFC', [chunk('COMM', comm({ frames: 4 })), chunk('SSND', ssnd(tone))]),
        'the COMM chunk is cut short',
      ],
      ['zero channels', form('AIFF', [commOf({ channels: 0, frames: 4 }), chunk('SSND', ssnd(tone))]), 'it declares 0 channels'],
      ['negative channels', form('AIFF', [commOf({ channels: -2, frames: 4 }), chunk('SSND', ssnd(tone))]), 'it declares -2 channels'],
      ['zero-bit samples', form('AIFF', [commOf({ frames: 4, bits: 0 }), chunk('SSND', ssnd(tone))]), '0-bit samples aren’t supported'],
      ['33-bit samples', form('AIFF', [commOf({ frames: 4, bits: 33 }), chunk('SSND', ssnd(tone))]), '33-bit samples aren’t supported'],
      [
        'μ-law',
        form('AIFC', [commOf({ frames: 4, compression: 'ulaw' }), chunk('SSND', ssnd(tone))]),
        'its compression “ulaw” isn’t supported',
      ],
      ['no COMM', form('AIFF', [chunk('SSND', ssnd(tone))]), 'it has no COMM chunk'],
      ['no SSND', form('AIFF', [commOf({ frames: 4 })]), 'it has no SSND chunk'],
      ['an SSND cut short', form('AIFF', [commOf({ frames: 4 }), chunk('SSND', new Uint8Array(5))]), 'the SSND chunk is cut short'],
      [
        'an offset past the data',
        form('AIFF', [
          commOf({ frames: 4 }),
          chunk(
            'SSND',
            ssnd(tone, 0).map((v, i) => (i === 3 ? 200 : v)),
          ),
        ]),
        'it holds no sound',
      ],
      ['no sample frames', form('AIFF', [commOf({ frames: 0 }), chunk('SSND', ssnd(tone))]), 'it holds no sound'],
    ];
    for (const [what, bytes, message] of cases) expect(refusal(bytes), what).toBe(message);
  });

  it('reads no more than the bytes hold, whatever the sizes declare', () => {
    // An SSND declaring 4 GiB and a COMM declaring 4 billion frames: the four frames there are read.
    const huge = form('AIFF', [commOf({ frames: 0xffff_ffff }), chunk('SSND', ssnd(tone), 0xffff_fff0)]);
    expect(Array.from(readAiff(huge).samples)).toEqual([100, -100, 200, -200].map((v) => v / 32768));
    // A last frame cut in half is left out.
    const cut = form('AIFF', [commOf({ frames: 4 }), chunk('SSND', ssnd(tone).subarray(0, 8 + 7))]);
    expect(readAiff(cut).samples).toHaveLength(3);
    // A COMM declaring more than the file holds is cut short, not read past the end.
    const past = form('AIFF', [chunk('COMM', comm({ frames: 4 }).subarray(0, 10), 0x7fff_ffff)]);
    expect(refusal(past)).toBe('the COMM chunk is cut short');
  });

  it('steps over odd-sized chunks and their pad byte, and honours the data offset', () => {
    const bytes = form('AIFC', [
      chunk('NAME', ascii('odd')),
      chunk('COMM', comm({ channels: 2, frames: 2, compression: 'NONE' })),
      chunk('ANNO', ascii('x')),
      chunk('SSND', ssnd(int16([1000, 3000, -1000, -3000]), 3)),
    ]);
    expect(bytes.length % 2).toBe(0);
    const read = readAiff(bytes);
    expect(read.channels).toBe(2);
    expect(Array.from(read.samples)).toEqual([2000 / 32768, -2000 / 32768]);
  });

  it('reads the 80-bit sample rate, and refuses rates that cannot be used', () => {
    const rateOf = (bytes: Uint8Array) => readExtended(new DataView(bytes.buffer), 0);
    expect(rateOf(extended(44100))).toBe(44100);
    expect(rateOf(extended(8000))).toBe(8000);
    expect(rateOf(Uint8Array.of(0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0))).toBe(44100);
    // A rate with a fraction (the Macintosh's 22,254.5454… Hz) reads rounded.
    const mac = readAiff(form('AIFF', [commOf({ frames: 4, rate: extended(22254.545454) }), chunk('SSND', ssnd(tone))]));
    expect(mac.sampleRate).toBe(22255);

    const infinite = Uint8Array.of(0x7f, 0xff, 0, 0, 0, 0, 0, 0, 0, 0);
    const nan = Uint8Array.of(0x7f, 0xff, 0xc0, 0, 0, 0, 0, 0, 0, 0);
    const negative = extended(44100).map((v, i) => (i === 0 ? v | 0x80 : v));
    const tiny = Uint8Array.of(0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0);
    const huge = Uint8Array.of(0x43, 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0);
    const cases: [Uint8Array, string][] = [
      [extended(0), '0'],
      [infinite, 'Infinity'],
      [nan, 'NaN'],
      [negative, '-44100'],
      [tiny, '0'],
      [huge, String(2 ** 1023)],
    ];
    for (const [rate, shown] of cases) {
      expect(refusal(form('AIFF', [commOf({ frames: 4, rate }), chunk('SSND', ssnd(tone))]))).toBe(
        `its sample rate (${shown} Hz) isn’t usable`,
      );
    }
  });
});
