// Tagged wavetable files with distinct shapes, for the morph tests and screenshots.
import { wavFile } from './importFiles.mjs';

const shapes = {
  Pad: (p, f) => Math.sin(2 * Math.PI * p) * (0.6 + 0.4 * f) + 0.25 * Math.sin(6 * Math.PI * p) * f,
  Bell: (p, f) => Math.sin(2 * Math.PI * p + 2.5 * f * Math.sin(7 * 2 * Math.PI * p)) * 0.8,
  Choir: (p, f) => (((p * (2 + f)) % 1) * 2 - 1) * 0.7,
};

/** A row of `frames` frames of `size` samples shaped like `name` (Pad, Bell or Choir), tagged with its frame size. */
export function shapedTable(name, frames = 8, size = 2048) {
  const shape = shapes[name];
  const samples = [];
  for (let f = 0; f < frames; f++) for (let i = 0; i < size; i++) samples.push(shape(i / size, f / Math.max(1, frames - 1)));
  return { name: `${name}.wav`, mimeType: 'audio/wav', buffer: wavFile(samples, { frameSize: size }) };
}
