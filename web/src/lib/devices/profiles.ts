// What each instrument reads: file format, frame sizes, how it finds the frame
// size, frame counts, shapes, bit depths and where its tables go on a card.
// The order of the list is the order of the export dialog's lists.

export type DeviceKind = 'hardware' | 'software';
export type DeviceFormat = 'wav' | 'wav-clm' | 'wt' | 'z-files' | 'swn-sphere';
/** The ways a device finds a file's frame size, tried in order. */
export type DetectKind = 'tag' | 'srge' | 'suffix' | 'len2048' | 'bits';

export interface DeviceShape {
  cols: number;
  rows: number;
  layers: number;
}

export interface ZFiles {
  count: number;
  /** The name of file `i` (0-based), with its extension. */
  name: (i: number) => string;
}

export interface DeviceProfile {
  id: string;
  name: string;
  kind: DeviceKind;
  format: DeviceFormat;
  /** Extensions the device reads, without dots, lower case. */
  extensions: readonly string[];
  frameSizes: readonly number[];
  defaultFrameSize: number;
  detect: readonly DetectKind[];
  fallbackFrameSize?: number;
  /** File-name suffix that states a frame size when digits follow it. */
  sizeSuffix?: string;
  bitDepths?: readonly number[];
  defaultBits?: number;
  /** Frame size → the bit depth a file of that frame size must have. */
  bitsBySize?: Readonly<Record<number, number>>;
  /** 1: the device wants mono files. */
  channels?: number;
  sampleRates?: readonly number[];
  /** Sub-folder of a linked folder where tables go; empty: the folder itself. */
  folder: string;
  maxFrames?: number;
  minFrames?: number;
  /** The frame count must be exactly one of these. */
  frameCounts?: readonly number[];
  shape?: DeviceShape;
  zFiles?: ZFiles;
  audioTransfer?: boolean;
  normalizeEach?: boolean;
  notes: string;
  buildNote?: string;
}

/** The powers of two from `from` to `to`. */
function powersOfTwo(from: number, to: number): number[] {
  const sizes: number[] = [];
  for (let size = from; size <= to; size *= 2) sizes.push(size);
  return sizes;
}

export const deviceProfiles: readonly DeviceProfile[] = [
  {
    id: 'disting-nt',
    name: 'Disting NT',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [...powersOfTwo(8, 4096), 600],
    defaultFrameSize: 2048,
    detect: ['suffix', 'len2048'],
    fallbackFrameSize: 600,
    sizeSuffix: '-',
    bitDepths: [8, 16, 24, 32],
    folder: 'wavetables',
    notes:
      'Frame size comes from a "-N" filename suffix, else 2048 when the length is a multiple of 2048, else 600. Up to 1000 wavetables per card; FAT32/exFAT.',
  },
  {
    id: 'disting-ex',
    name: 'Disting EX',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: ['len2048'],
    fallbackFrameSize: 600,
    bitDepths: [16, 24, 32],
    channels: 1,
    folder: 'wavetables',
    notes:
      'Tables whose length is a multiple of 2048 load as 2048-sample frames (firmware 1.6.1+); otherwise 600 unless a playlist sets -wavelength. The dual-mode wavetable algorithms allow 1000 files per folder and 2,000,000 wave samples; FAT32. 24-bit files are read as 16-bit.',
  },
  {
    id: 'deluge',
    name: 'Deluge',
    kind: 'hardware',
    format: 'wav-clm',
    extensions: ['wav'],
    frameSizes: powersOfTwo(8, 8192),
    defaultFrameSize: 2048,
    detect: ['tag', 'len2048'],
    bitDepths: [8, 16, 24, 32],
    defaultBits: 24,
    channels: 1,
    folder: 'SAMPLES/WAVETABLES',
    notes:
      'Mono only. A clm tag makes a file load as a wavetable; an untagged file whose length is a multiple of 2048 loads as one when the oscillator is set to wavetable. Frame sizes are powers of two, 8–8192. Exports are 24-bit; float files work but cost a little more processing. The WAVETABLES folder is Lumentide’s convention; the Deluge browses from SAMPLES.',
  },
  {
    id: 'serum',
    name: 'Serum / Serum 2',
    kind: 'software',
    format: 'wav-clm',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: ['tag'],
    bitDepths: [16, 32],
    defaultBits: 32,
    channels: 1,
    folder: '',
    maxFrames: 256,
    notes: 'Point this at Serum’s User wavetable folder, or another subfolder of Tables. 2048-sample frames, up to 256.',
  },
  {
    id: 'vital',
    name: 'Vital',
    kind: 'software',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: ['len2048'],
    channels: 1,
    folder: '',
    maxFrames: 256,
    notes: 'Point this at Vital’s User/Wavetables folder. WAVs are always sliced into 2048-sample frames; about 256 frames are used.',
  },
  {
    id: 'surge-xt',
    name: 'Surge XT',
    kind: 'software',
    format: 'wt',
    extensions: ['wt', 'wav'],
    frameSizes: powersOfTwo(2, 4096),
    defaultFrameSize: 2048,
    detect: ['srge'],
    bitDepths: [16, 32],
    folder: '',
    maxFrames: 512,
    notes:
      'Point this at Documents/Surge XT/Wavetables. Native .wt, power-of-two frames up to 4096, up to 512 frames. WAVs load as wavetables with a srge tag, or a clm tag at 2048, and 16-bit or float samples.',
  },
  {
    id: 'bitwig',
    name: 'Bitwig Polymer / Grid',
    kind: 'software',
    format: 'wav-clm',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: ['tag'],
    channels: 1,
    folder: '',
    maxFrames: 256,
    notes:
      'Polymer and the Grid’s Wavetable oscillator (Bitwig 3.3+) read Serum-style WAVs, Surge .wt and WaveEdit banks. This writes a Serum-style WAV: 2048-sample frames with a clm tag, up to 256.',
  },
  {
    id: 'ableton',
    name: 'Ableton Wavetable',
    kind: 'software',
    format: 'wav',
    extensions: ['wav', 'aif', 'aiff'],
    frameSizes: [1024],
    defaultFrameSize: 1024,
    detect: [],
    fallbackFrameSize: 1024,
    channels: 1,
    folder: '',
    minFrames: 2,
    maxFrames: 256,
    notes:
      'Live’s Wavetable (Live 10.1+ Suite) reads any WAV or AIFF as 1024-sample frames, 2–256, mixed to mono. Drag the file onto Wavetable’s oscillator; the arrows then step through the rest of its folder.',
  },
  {
    id: 'phase-plant',
    name: 'Phase Plant',
    kind: 'software',
    format: 'wav',
    extensions: ['wav', 'flac'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: '',
    frameCounts: [256],
    notes:
      'Phase Plant loads a WAV as a wavetable only when it’s exactly 256 frames of 2048 samples, so tables are resampled to exactly 256 frames.',
  },
  {
    id: 'pigments',
    name: 'Pigments',
    kind: 'software',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: '',
    maxFrames: 256,
    notes:
      'Pigments cuts any WAV into 2048-sample positions, up to 256 (only the first 524,288 samples are used). Add this folder in the Wavetable browser with Add Folder and it appears as a bank.',
  },
  {
    id: 'hive',
    name: 'Hive 2',
    kind: 'software',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [64, 128, 256, 512, 1024, 2048],
    defaultFrameSize: 2048,
    detect: ['suffix'],
    fallbackFrameSize: 2048,
    sizeSuffix: '-WT',
    folder: '',
    maxFrames: 256,
    notes:
      'Point this at Hive’s Wavetables folder (Mac: /Library/Application Support/u-he/Hive/Wavetables; Windows: Documents\\u-he\\Hive.data\\Wavetables). Frames are 2048 samples unless the name ends in -WT and the size, e.g. Name-WT512. Up to 256 frames.',
  },
  {
    id: 'modwave',
    name: 'Korg modwave',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048, 256],
    defaultFrameSize: 2048,
    detect: ['bits'],
    bitsBySize: { 2048: 32, 256: 16 },
    channels: 1,
    folder: '',
    maxFrames: 64,
    notes:
      'For modwave and modwave native: exactly 2048 samples per wave as 32-bit float, or 256 as 16-bit, up to 64 waves. Longer tables are reduced to 64 here rather than left to the synth. Import with the Editor/Librarian or modwave native.',
  },
  {
    id: 'microfreak',
    name: 'MicroFreak',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: '',
    maxFrames: 32,
    notes:
      'Load it with Arturia’s MIDI Control Center, which counts every 2048 samples as a cycle, 32 cycles per wavetable, and converts it for the synth.',
  },
  {
    id: 'iridium',
    name: 'Waldorf Iridium / Quantum',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav', 'aif', 'aiff'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: '',
    maxFrames: 128,
    notes:
      'For the Iridium and Quantum: copy it to a USB stick or SD card and use Tools › Import .wav with the period set to 2048. Wavetables hold up to 128 waves.',
  },
  {
    id: 'fireball',
    name: 'nanobox fireball',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: '',
    frameCounts: [256],
    notes:
      'fireball reads wavetables of 256 cycles × 2048 samples from its microSD card, so tables are resampled to exactly 256 frames. Its bit depth isn’t documented; this writes 16-bit.',
  },
  {
    id: 'waveedit',
    name: 'E352 / E370 (WaveEdit)',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [256],
    defaultFrameSize: 256,
    detect: [],
    fallbackFrameSize: 256,
    bitDepths: [16],
    channels: 1,
    sampleRates: [44100],
    folder: '',
    frameCounts: [1, 64],
    shape: { cols: 8, rows: 8, layers: 1 },
    notes:
      'A WaveEdit bank: 64 waves of 256 samples, 16-bit, read as an 8 × 8 grid row by row (X along a row). A single 256-sample wave loads as one wave. Files go in the card’s root; names longer than 8.3 work but are shown shortened.',
  },
  {
    id: 'piston-honda',
    name: 'Piston Honda Mk III',
    kind: 'hardware',
    format: 'z-files',
    extensions: ['wav'],
    frameSizes: [256],
    defaultFrameSize: 256,
    detect: [],
    fallbackFrameSize: 256,
    bitDepths: [16],
    channels: 1,
    folder: '',
    frameCounts: [64],
    shape: { cols: 8, rows: 8, layers: 8 },
    zFiles: { count: 8, name: (i) => `${i + 1}.wav` },
    notes:
      'Writes the whole card set: 1.wav–8.wav, one per Z position, each 64 waves of 256 samples (16-bit), replacing any files of those names. An 8 × 8 × 8 volume maps one layer per file; other tables are resampled to 512 frames. The X/Y order inside each file isn’t documented; this uses WaveEdit’s row-by-row order.',
    buildNote: 'Exports as the card set 1.wav–8.wav, one layer per file.',
  },
  {
    id: 'swn',
    name: '4ms SWN',
    kind: 'hardware',
    format: 'swn-sphere',
    extensions: ['wav'],
    frameSizes: [512],
    defaultFrameSize: 512,
    detect: [],
    fallbackFrameSize: 512,
    bitDepths: [16],
    channels: 1,
    sampleRates: [44100],
    folder: '',
    frameCounts: [27],
    shape: { cols: 3, rows: 3, layers: 3 },
    audioTransfer: true,
    normalizeEach: true,
    notes:
      'A sphere: 27 waves of 512 samples in a 3 × 3 × 3 cube that wraps around on every axis. Each wave is normalized, as the SWN does when it records. A 3 × 3 × 3 volume maps straight across; other volumes are resampled on each axis, and rows or grids are spread across the 27 in order. Use Play into SWN with the computer’s output in the SWN’s Waveform In and Sphere Recording Mode armed, or save the file to open in SphereEdit.',
    buildNote:
      'Each axis wraps on the SWN: past the last wave it morphs back into the first. Every wave is normalized, as the module does when it records.',
  },
  {
    id: 'polyend-tracker',
    name: 'Polyend Tracker',
    kind: 'hardware',
    format: 'wav',
    extensions: ['wav'],
    frameSizes: [2048],
    defaultFrameSize: 2048,
    detect: [],
    fallbackFrameSize: 2048,
    channels: 1,
    folder: 'Samples',
    maxFrames: 256,
    notes: 'For the Tracker and Tracker Mini: load it as a sample and set the wavetable Window to 2048.',
  },
];

export function profileById(id: string): DeviceProfile | undefined {
  return deviceProfiles.find((profile) => profile.id === id);
}

/** The profiles that read a grid or volume (the Build dialog's "Build for" choices). */
export function shapedProfiles(): DeviceProfile[] {
  return deviceProfiles.filter((profile) => profile.shape !== undefined);
}
