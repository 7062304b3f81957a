// The depth map preview: each raster line through the brightness settings, as grey levels.
import { depthMapLine } from './frames';
import type { ImageSettings, LumaMap } from './settings';

/** Columns of the depth map. */
export const depthMapWidth = 256;

export type DepthMapSettings = Pick<ImageSettings, 'invert' | 'gamma' | 'contrast' | 'brightness'>;

/**
 * RGBA pixels of the depth map: `depthMapWidth` per line, one pixel row per line,
 * each the grey of the line's value at that column through `pixelValue` with the
 * base contrast and brightness.
 */
export function depthMapPixels(map: LumaMap, settings: DepthMapSettings): Uint8ClampedArray {
  // Read once: the settings may be a reactive record.
  const { invert, gamma, contrast, brightness } = settings;
  const plain = { invert, gamma };
  const pixels = new Uint8ClampedArray(depthMapWidth * map.lines * 4);
  const sampled = new Float32Array(depthMapWidth);
  for (let y = 0; y < map.lines; y++) {
    const line = map.data.subarray(y * map.width, (y + 1) * map.width);
    // Only the values under the columns are mapped.
    for (let x = 0; x < depthMapWidth; x++) sampled[x] = line[Math.floor((x / depthMapWidth) * line.length)];
    const values = depthMapLine(sampled, plain, contrast, brightness);
    for (let x = 0; x < depthMapWidth; x++) {
      const grey = Math.round(((values[x] + 1) / 2) * 255);
      const p = (y * depthMapWidth + x) * 4;
      pixels[p] = pixels[p + 1] = pixels[p + 2] = grey;
      pixels[p + 3] = 255;
    }
  }
  return pixels;
}
