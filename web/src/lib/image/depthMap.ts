// The depth map preview: each raster line through the brightness settings, as grey levels.
import { depthMapLine } from './frames';
import type { ImageSettings, LumaMap } from './settings';

/** Columns of the depth map. */
export const depthMapWidth = 256;

/** RGBA pixels of the depth map: `depthMapWidth` per line, one pixel row per line. */
export function depthMapPixels(map: LumaMap, settings: Pick<ImageSettings, 'invert' | 'gamma' | 'contrast' | 'brightness'>): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(depthMapWidth * map.lines * 4);
  for (let y = 0; y < map.lines; y++) {
    const line = depthMapLine(map.data.subarray(y * map.width, (y + 1) * map.width), settings, settings.contrast, settings.brightness);
    for (let x = 0; x < depthMapWidth; x++) {
      const grey = Math.round(((line[Math.floor((x / depthMapWidth) * line.length)] + 1) / 2) * 255);
      const p = (y * depthMapWidth + x) * 4;
      pixels[p] = pixels[p + 1] = pixels[p + 2] = grey;
      pixels[p + 3] = 255;
    }
  }
  return pixels;
}
