// The files an export for a device writes.
import { encodeSurge, encodeWav } from '$lib/lumencore';
import { buildSwnSphere } from '$lib/import/swn';
import { flattenFrames, type Frame } from '$lib/table/frames';
import { exportFileName, isSafeExportPath, withSizeSuffix, type ExportFile } from './naming';
import type { DeviceProfile, DeviceShape } from './profiles';
import { shapeForProfile } from './shaping';

const defaultRate = 44100;

/** The bit depth a profile's WAV files get at a frame size. */
export function exportBits(profile: DeviceProfile, size: number): number {
  const bySize = profile.bitsBySize?.[size];
  if (bySize !== undefined) return bySize;
  if (profile.defaultBits !== undefined) return profile.defaultBits;
  const depths = profile.bitDepths ?? [];
  if (depths.includes(32)) return 32;
  return depths[0] ?? 16;
}

export function exportRate(profile: DeviceProfile): number {
  return profile.sampleRates?.[0] ?? defaultRate;
}

/** Shapes the table for the profile and encodes it as the profile's files. */
export function exportForProfile(frames: Frame[], name: string, profile: DeviceProfile, shape?: DeviceShape): ExportFile[] {
  if (frames.length === 0) throw new Error('There are no frames to export.');
  const shaped = shapeForProfile(frames, profile, shape);
  const { size } = shaped;
  let base = exportFileName(name);
  if (profile.sizeSuffix !== undefined) base = withSizeSuffix(base, profile.sizeSuffix, size, profile.defaultFrameSize);
  const bits = exportBits(profile, size);
  const rate = exportRate(profile);
  const wav = (samples: Float32Array, tagged: boolean) => encodeWav(samples, size, rate, bits, tagged, 0, 0);
  let files: ExportFile[];
  switch (profile.format) {
    case 'wav':
    case 'wav-clm':
      files = [{ path: `${base}.wav`, bytes: wav(flattenFrames(shaped.frames), profile.format === 'wav-clm') }];
      break;
    case 'wt':
      files = [{ path: `${base}.wt`, bytes: encodeSurge(flattenFrames(shaped.frames), size, false) }];
      break;
    case 'z-files': {
      const zFiles = profile.zFiles;
      if (zFiles === undefined) throw new Error(`${profile.name} has no file set.`);
      const share = shaped.frames.length / zFiles.count;
      files = Array.from({ length: zFiles.count }, (_, i) => ({
        path: zFiles.name(i),
        bytes: wav(flattenFrames(shaped.frames.slice(i * share, (i + 1) * share)), false),
      }));
      break;
    }
    case 'swn-sphere':
      files = [{ path: `${base}.wav`, bytes: wav(buildSwnSphere(shaped.frames), false) }];
      break;
  }
  const unsafe = files.find((file) => !isSafeExportPath(file.path));
  if (unsafe !== undefined) throw new Error(`“${unsafe.path}” isn’t a file name that can be written.`);
  return files;
}
