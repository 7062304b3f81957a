// What the export dialog tells the user about how a table will reach a device.
import type { DeviceProfile, DeviceShape } from './profiles';
import { targetFrameCount } from './shaping';
import { noun, plural } from '$lib/text/plural';

const isVolume = (shape: DeviceShape) => shape.layers > 1;

/** "8 × 8 × 4 volume" or "8 × 8 grid": only a shape of several layers is a volume. */
export function tableShapeText(shape: DeviceShape): string {
  return isVolume(shape) ? `${shape.cols} × ${shape.rows} × ${shape.layers} volume` : `${shape.cols} × ${shape.rows} grid`;
}

/** "an" before a number read with a vowel sound (8, 11, 18, 80–89, 800–899…), else "a". */
export function articleFor(text: string): string {
  const digits = /^\d+/.exec(text)?.[0] ?? '';
  return digits.startsWith('8') || digits === '11' || digits === '18' ? 'an' : 'a';
}

/** The warnings for exporting a table of `shape` (its frame count is cols × rows × layers) to a profile. */
export function exportWarnings(profile: DeviceProfile, shape: DeviceShape): string[] {
  const warnings: string[] = [];
  const NAME = profile.name;
  const count = shape.cols * shape.rows * shape.layers;
  const n = targetFrameCount(count, profile);
  const isRow = shape.rows === 1 && shape.layers === 1;
  if (profile.format === 'z-files' && profile.zFiles !== undefined) {
    const { zFiles } = profile;
    warnings.push(`Writes ${zFiles.name(0)}–${zFiles.name(zFiles.count - 1)} as a set, replacing files with those names.`);
  }
  const target = profile.shape;
  if (target !== undefined) {
    const differs = target.cols !== shape.cols || target.rows !== shape.rows || target.layers !== shape.layers;
    if (differs && count > 1) {
      const text = tableShapeText(target);
      const reads = `${NAME} reads ${articleFor(text)} ${text}`;
      if (n === count) {
        warnings.push(
          `${reads}; this table’s ${plural(count, 'frame')} ${noun(count, 'fills', 'fill')} it in order, ${isVolume(target) ? 'layer by layer, ' : ''}row by row.`,
        );
      } else {
        const own = isRow ? `${plural(count, 'frame')} in a row` : tableShapeText(shape);
        warnings.push(`${reads}; this table (${own}) is resampled to ${plural(n, 'frame')} in order.`);
      }
    }
    return warnings;
  }
  if (n !== count && profile.frameCounts !== undefined) {
    warnings.push(
      `${NAME} needs exactly ${profile.frameCounts.join(' or ')} ${noun(profile.frameCounts[profile.frameCounts.length - 1], 'frame')}, so this table’s ${count} ${noun(count, 'is', 'are')} resampled to ${n}.`,
    );
  } else if (n !== count && profile.minFrames !== undefined && count < profile.minFrames) {
    warnings.push(
      `${NAME} needs at least ${plural(profile.minFrames, 'frame')}, so this table’s ${count} ${noun(count, 'is', 'are')} resampled to ${n}.`,
    );
  } else if (n < count) {
    warnings.push(
      `${NAME} holds at most ${plural(profile.maxFrames ?? n, 'frame')}; this table has ${count}, so frames are picked evenly across it.`,
    );
  }
  if (!isRow) warnings.push(`${NAME} reads tables as one row, so the ${tableShapeText(shape)} goes as frames in order.`);
  return warnings;
}

/** The one-line description of a profile in the export dialog's target list. */
export function profileBlurb(profile: DeviceProfile): string {
  const format = profile.format === 'wt' ? '.wt' : profile.format === 'z-files' ? plural(profile.zFiles?.count ?? 0, 'WAV file') : 'WAV';
  const bySize = Object.keys(profile.bitsBySize ?? {})
    .map(Number)
    .sort((a, b) => b - a);
  const sizes = bySize.length > 0 ? bySize.join(' or ') : String(profile.defaultFrameSize);
  let counts = '';
  if (profile.frameCounts !== undefined) {
    counts = `, ${profile.format === 'z-files' ? 'each ' : ''}exactly ${profile.frameCounts.join(' or ')}`;
  } else if (profile.maxFrames !== undefined) {
    counts = `, up to ${profile.maxFrames}`;
  }
  return `${format} · ${sizes}-sample frames${counts}`;
}
