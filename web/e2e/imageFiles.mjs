// Pictures for the image import tests, written as PNG files byte by byte.
import { crc32, deflateSync } from 'node:zlib';

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])) >>> 0, 0);
  return Buffer.concat([head, body, crc]);
}

/** An 8-bit RGB PNG of `width` × `height` whose pixel (x, y) is `rgb(x, y)` ([r, g, b], 0-255). */
export function pngFile(width, height, rgb) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; y++) {
    const at = y * (1 + width * 3);
    rows[at] = 0;
    for (let x = 0; x < width; x++) rows.set(rgb(x, y), at + 1 + x * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Rows of greys: row y of `height` is grey 4 × y, so the bottom row of 64 is 252. */
export const greyRows = (width = 2048, height = 64) => pngFile(width, height, (_, y) => [4 * y, 4 * y, 4 * y]);

/** A grey ramp from black on the left to white on the right. */
export const leftToRight = (width = 256, height = 64) =>
  pngFile(width, height, (x) => {
    const v = Math.round((255 * x) / (width - 1));
    return [v, v, v];
  });

/** A picture worth looking at: rings over a diagonal light, in colour. */
export const rings = (size = 384) =>
  pngFile(size, size, (x, y) => {
    const dx = x - size * 0.45;
    const dy = y - size * 0.55;
    const r = Math.sqrt(dx * dx + dy * dy) / size;
    const ring = 0.5 + 0.5 * Math.cos(r * 38);
    const light = (x + (size - y)) / (2 * size);
    const v = Math.round(255 * (0.15 + 0.85 * ring * light));
    return [v, Math.round(v * 0.8), Math.round(255 * light * 0.6)];
  });

/** A small SVG picture: browsers draw it in the page, but their workers cannot decode it. */
export const svgPicture = () =>
  Buffer.from(
    '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="128"><defs><linearGradient id="g">' +
      '<stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>' +
      '<rect width="256" height="128" fill="url(#g)"/></svg>',
  );
