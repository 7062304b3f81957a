// Draws public/app-icon.png (192 × 192): the page icon's rounded square with its two
// wave strokes, rendered with 4 × 4 supersampling. Run: node scripts/make-app-icon.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const size = 192;
const scale = size / 24;
const sub = 4;
const background = [0x0e, 0x10, 0x13];
// Strokes drawn back to front: [colour, width in icon units, y(x) in icon units].
const strokes = [
  [[0x2c, 0x7a, 0x63], 1.5, (x) => 12.5 - 4.6 * Math.sin(((x - 3) / 15) * 2 * Math.PI + 0.35)],
  [[0x5e, 0xf0, 0xc0], 2, (x) => 12 - 4.8 * Math.sin(((x - 3) / 13) * 2 * Math.PI)],
];

function insideRoundedSquare(x, y) {
  const r = 5;
  const cx = Math.min(Math.max(x, r), 24 - r);
  const cy = Math.min(Math.max(y, r), 24 - r);
  return x >= 0 && y >= 0 && x <= 24 && y <= 24 && (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function distanceToCurve(x, y, f) {
  let best = Infinity;
  for (let t = 3; t <= 21; t += 0.02) best = Math.min(best, Math.hypot(x - t, y - f(t)));
  return best;
}

const rgba = new Uint8Array(size * size * 4);
for (let py = 0; py < size; py++) {
  for (let px = 0; px < size; px++) {
    const acc = [0, 0, 0, 0];
    for (let sy = 0; sy < sub; sy++) {
      for (let sx = 0; sx < sub; sx++) {
        const x = (px + (sx + 0.5) / sub) / scale;
        const y = (py + (sy + 0.5) / sub) / scale;
        if (!insideRoundedSquare(x, y)) continue;
        let colour = background;
        for (const [c, width, f] of strokes) if (distanceToCurve(x, y, f) <= width / 2) colour = c;
        acc[0] += colour[0];
        acc[1] += colour[1];
        acc[2] += colour[2];
        acc[3] += 255;
      }
    }
    const n = sub * sub;
    const covered = acc[3] / 255;
    const o = (py * size + px) * 4;
    for (let k = 0; k < 3; k++) rgba[o + k] = covered > 0 ? Math.round(acc[k] / covered) : 0;
    rgba[o + 3] = Math.round(acc[3] / n);
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(size, 0);
ihdr.writeUInt32BE(size, 4);
ihdr.set([8, 6, 0, 0, 0], 8);
const rows = Buffer.alloc(size * (size * 4 + 1));
for (let y = 0; y < size; y++) rows.set(rgba.subarray(y * size * 4, (y + 1) * size * 4), y * (size * 4 + 1) + 1);
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(rows, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
writeFileSync(new URL('../public/app-icon.png', import.meta.url), png);
console.log(`app-icon.png: ${png.length} bytes`);
