// Whether an existing file suits a device: what the file holds, the frame size
// the device would read it at, and what would have to change.
import { decodeSurgeFile, decodeWavFile, type DecodedFile } from '$lib/import/decode';
import { stripExtension } from '$lib/import/files';
import { splitFrames, type Frame } from '$lib/table/frames';
import { sizeSuffixPattern } from './naming';
import type { DeviceProfile } from './profiles';
import { plural } from '$lib/text/plural';

export interface TableFileInfo {
  /** Mono sample count. */
  length: number;
  frameSize: number | null;
  surgeFrameSize: number | null;
  /** Whole frames at the file's frame size. */
  frames: number | null;
  bits: number;
  sampleRate: number;
  channels: number;
  /** The file states a frame size. */
  tagged: boolean;
}

export type FileStatus = 'valid' | 'convert' | 'invalid';

export interface FileCheck {
  status: FileStatus;
  issues: string[];
}

const surgeName = /\.wt$/i;
const positive = (value: number | undefined): number | null => (value !== undefined && value > 0 ? value : null);

/** What a WAV or Surge file holds. Throws the library's text for a file it cannot read. */
export function inspectTableFile(bytes: Uint8Array, name: string): TableFileInfo {
  if (surgeName.test(name)) {
    const surge = decodeSurgeFile(bytes);
    const hint = positive(surge.frameSizeHint);
    const length = surge.samples.length;
    return {
      length,
      frameSize: hint,
      surgeFrameSize: hint,
      frames: hint === null ? null : length / hint,
      bits: 32,
      sampleRate: 44100,
      channels: 1,
      tagged: true,
    };
  }
  return wavInfo(decodeWavFile(bytes));
}

function wavInfo(wav: DecodedFile): TableFileInfo {
  const hint = positive(wav.frameSizeHint);
  const length = wav.samples.length;
  return {
    length,
    frameSize: hint,
    surgeFrameSize: positive(wav.surgeFrameSize),
    frames: hint === null ? null : Math.floor(length / hint),
    bits: wav.bitsPerSample,
    sampleRate: wav.sampleRate,
    channels: wav.channels,
    tagged: hint !== null,
  };
}

/** The size stated by a name suffix such as "-600" or "-WT512". */
function suffixSize(base: string, suffix: string): number | null {
  const match = sizeSuffixPattern(suffix).exec(base);
  return match === null ? null : positive(Number(match[1]));
}

/** The bit-depth table's sizes, smaller first. */
function sizesByBits(profile: DeviceProfile): [number, number][] {
  return Object.entries(profile.bitsBySize ?? {})
    .map(([size, bits]): [number, number] => [Number(size), bits])
    .sort((a, b) => a[0] - b[0]);
}

/** The frame size the device would read the file at, or null when it cannot tell. */
export function detectFrameSize(info: TableFileInfo, name: string, profile: DeviceProfile): number | null {
  const base = stripExtension(name);
  for (const kind of profile.detect) {
    let size: number | null = null;
    if (kind === 'tag') size = positive(info.frameSize ?? undefined);
    else if (kind === 'srge') size = positive(info.surgeFrameSize ?? undefined);
    else if (kind === 'suffix') size = suffixSize(base, profile.sizeSuffix ?? '-');
    else if (kind === 'len2048') size = info.length > 0 && info.length % 2048 === 0 ? 2048 : null;
    else if (kind === 'bits') size = sizesByBits(profile).find(([, bits]) => bits === info.bits)?.[0] ?? null;
    if (size !== null) return size;
  }
  if (surgeName.test(name) && info.frameSize !== null) return info.frameSize;
  return profile.fallbackFrameSize ?? null;
}

const lastExtension = (name: string): string => {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
};

/** Every reason the file would not load as it is, and whether converting would help. */
export function checkFileForProfile(info: TableFileInfo, name: string, profile: DeviceProfile): FileCheck {
  const issues: string[] = [];
  let status: FileStatus = 'valid';
  const convert = (issue: string) => {
    issues.push(issue);
    if (status !== 'invalid') status = 'convert';
  };
  const NAME = profile.name;
  if (!profile.extensions.includes(lastExtension(name))) {
    issues.push(`${NAME} reads ${profile.extensions.map((e) => `.${e}`).join('/')} files`);
    status = 'invalid';
  }
  const surge = surgeName.test(name);
  const s = detectFrameSize(info, name, profile);
  if (s === null) {
    convert(`${NAME} won’t detect the frame size`);
  } else {
    if (info.frameSize !== null && info.frameSize !== s) {
      convert(`${NAME} reads it as ${s}-sample frames, not ${info.frameSize}`);
    }
    if (!profile.frameSizes.includes(s)) convert(`frame size ${s} isn’t supported`);
    const c = Math.floor(info.length / s);
    if (profile.maxFrames !== undefined && c > profile.maxFrames) convert(`${plural(c, 'frame')} (max ${profile.maxFrames})`);
    if (profile.minFrames !== undefined && c < profile.minFrames) {
      convert(`${plural(c, 'frame')} (needs at least ${profile.minFrames})`);
    }
    if (profile.frameCounts !== undefined && !profile.frameCounts.includes(c)) {
      convert(`${plural(c, 'frame')} (needs exactly ${profile.frameCounts.join(' or ')})`);
    }
    if (info.length % s !== 0) convert(`length isn’t a whole number of ${s}-sample frames`);
    const needed = profile.bitsBySize?.[s];
    if (needed !== undefined && !surge && info.bits !== needed) {
      convert(`${info.bits}-bit (${s}-sample frames need ${needed === 32 ? '32-bit float' : `${needed}-bit`})`);
    }
  }
  if (!surge && profile.bitDepths !== undefined && !profile.bitDepths.includes(info.bits)) {
    convert(`${info.bits}-bit (needs ${profile.bitDepths.join('/')}-bit)`);
  }
  if (profile.sampleRates !== undefined && !profile.sampleRates.includes(info.sampleRate)) {
    convert(`${info.sampleRate} Hz`);
  }
  if (profile.channels === 1 && info.channels !== 1) {
    convert(info.channels === 2 ? 'stereo' : plural(info.channels, 'channel'));
  }
  return { status, issues };
}

/** A file's frames as the device would read them. Throws the library's text for an unreadable file. */
export function readBackForProfile(bytes: Uint8Array, name: string, profile: DeviceProfile): Frame[] {
  let frames: Frame[];
  if (surgeName.test(name)) {
    const surge = decodeSurgeFile(bytes);
    const size = positive(surge.frameSizeHint);
    frames = size === null ? [] : splitFrames(surge.samples, size);
  } else {
    const wav = decodeWavFile(bytes);
    const count = wav.samples.length;
    const info = wavInfo(wav);
    const size = info.frameSize ?? detectFrameSize(info, name, profile) ?? profile.frameSizes.find((s) => count % s === 0) ?? count;
    frames = size > 0 ? splitFrames(wav.samples, size) : [];
  }
  if (frames.length === 0) throw new Error(`“${name}” holds no whole frames.`);
  return frames;
}
