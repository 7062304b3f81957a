// What one file becomes, through the real library module.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { encodeSurge, encodeWav, init } from '$lib/lumencore';
import { fitFramesToSize, importFile, isSampleSource, maxSingleFrameSource, recordingAsFrame } from '$lib/import';
import type { FramesResult, SampleSource } from '$lib/import';
import { sine, sphereSamples, wavBytes } from './fixtures';

// The browser's decoder stands in for the formats the library does not read.
const browser = vi.hoisted(() => ({ calls: [] as string[] }));
vi.mock('../../src/lib/import/browserDecode', () => ({
  decodeWithBrowser: async (bytes: Uint8Array, name: string) => {
    browser.calls.push(name);
    if (name.endsWith('.mp3')) return { sampleRate: 44100, samples: new Float32Array(5000).fill(0.25) };
    throw new Error(`“${name}” isn’t an audio format this system can decode.`);
  },
}));

beforeAll(async () => {
  await init();
});

const frames = (result: unknown) => result as FramesResult;

describe('importFile', () => {
  it('cuts a WAV at its clm tag and drops the partial tail', async () => {
    const result = frames(await importFile(wavBytes({ samples: sine(10000, 5), clm: '<!>2048' }), 'Tagged.wav'));
    expect(result.frames.map((f) => f.length)).toEqual([2048, 2048, 2048, 2048]);
    expect(result.rows).toBeUndefined();
  });

  it('keeps a wt3d grid: 4 × 2 × 2 frames as 16 frames in 2 rows and 2 layers', async () => {
    const samples = Float32Array.from({ length: 16 * 64 }, (_, i) => Math.sin(i / 7) * 0.5);
    const result = frames(await importFile(encodeWav(samples, 64, 48000, 16, true, 2, 2), 'Cube.wav'));
    expect(result.frames).toHaveLength(16);
    expect([result.rows, result.layers]).toEqual([2, 2]);
    expect(result.frames[0]).toHaveLength(64);
  });

  it('reads a Surge table at its own frame size', async () => {
    const samples = Float32Array.from({ length: 3 * 256 }, (_, i) => (i % 256) / 256);
    const result = frames(await importFile(encodeSurge(samples, 256, false), 'Saw.WT'));
    expect(result.frames).toHaveLength(3);
    expect(Array.from(result.frames[2])).toEqual(Array.from(samples.subarray(512)));
  });

  it('a .wt file that is not a Surge table fails with the library text, without a fallback', async () => {
    await expect(importFile(wavBytes({ samples: sine(512) }), 'fake.wt')).rejects.toThrow('invalid format: not a Surge .wt file');
  });

  it('a sphere file of eight equal repeats becomes a 3 × 3 × 3 table; a changed repeat makes it raw audio', async () => {
    const sphere = sphereSamples();
    const result = frames(await importFile(wavBytes({ samples: sphere }), 'Sphere.wav'));
    expect(result.frames).toHaveLength(27);
    expect([result.rows, result.layers]).toEqual([3, 3]);
    expect(result.frames[26]).toHaveLength(512);

    const noisy = sphere.slice();
    for (let j = 0; j < 512; j++) noisy[5 * 4096 + 3 * 512 + j] += 0.3 * Math.sin(j * 1.3);
    const raw = (await importFile(wavBytes({ samples: noisy }), 'Noisy.wav')) as SampleSource;
    expect(isSampleSource(raw)).toBe(true);
    expect(raw).toMatchObject({ name: 'Noisy', sampleRate: 44100 });
    expect(raw.samples).toHaveLength(110592);
  });

  it('a 13,824-sample file is a sphere written once', async () => {
    const result = frames(await importFile(wavBytes({ samples: sine(13824, 27) }), 'Once.wav'));
    expect(result.frames).toHaveLength(27);
  });

  it('an untagged recording is raw audio named without its extension', async () => {
    const raw = (await importFile(wavBytes({ samples: sine(3000, 3), rate: 48000 }), 'My.Take.wav')) as SampleSource;
    expect(raw).toMatchObject({ name: 'My.Take', sampleRate: 48000 });
    expect(raw.samples).toHaveLength(3000);
  });

  it('hands a WAV the library cannot read, and other formats, to the browser decoder', async () => {
    browser.calls.length = 0;
    const compressed = wavBytes({ samples: sine(64) });
    new DataView(compressed.buffer).setUint16(20, 0x55, true); // format tag: MPEG layer 3
    await expect(importFile(compressed, 'Compressed.wav')).rejects.toThrow(
      '“Compressed.wav” isn’t an audio format this system can decode.',
    );
    const mp3 = (await importFile(new Uint8Array(10), 'Song.mp3')) as SampleSource;
    expect(mp3).toMatchObject({ name: 'Song', sampleRate: 44100 });
    expect(browser.calls).toEqual(['Compressed.wav', 'Song.mp3']);
  });

  it('refuses sources that give no frame or no sample', async () => {
    await expect(importFile(encodeSurge(new Float32Array(0), 256, false), 'Empty.wt')).rejects.toThrow('“Empty.wt” holds no whole frames.');
    await expect(importFile(wavBytes({ samples: new Float32Array(0) }), 'Silence.wav')).rejects.toThrow('“Silence.wav” holds no audio.');
    await expect(importFile(wavBytes({ samples: sine(1000), clm: '<!>2048' }), 'Short.wav')).rejects.toThrow(/^invalid argument: /);
  });
});

describe('fitFramesToSize and recordingAsFrame', () => {
  it('leaves frames of the size alone and resamples all others in one go', () => {
    const source = [sine(512, 1), sine(512, 2)];
    expect(fitFramesToSize(source, 512)).toBe(source);
    const fitted = fitFramesToSize(source, 2048);
    expect(fitted.map((f) => f.length)).toEqual([2048, 2048]);
    // A band-limited sine keeps its shape: the quarter point of frame 0 is its peak.
    expect(fitted[0][512]).toBeCloseTo(0.5, 3);
  });

  it('squeezes a long recording into one frame through a bounded resampling', () => {
    const long = sine(maxSingleFrameSource * 40, 1); // one slow cycle over 2.6 million samples
    const frame = recordingAsFrame(long, 2048);
    expect(frame).toHaveLength(2048);
    expect(frame[512]).toBeCloseTo(0.5, 2);
    expect(frame[1536]).toBeCloseTo(-0.5, 2);
    expect(recordingAsFrame(sine(3000, 1), 256)[64]).toBeCloseTo(0.5, 3);
  });
});
