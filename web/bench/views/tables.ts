// Tables for the views' benchmarks and previews: a morph through five shapes.
export type Shape = 'sine' | 'triangle' | 'saw' | 'square' | 'pulse';

export function shapeFrame(shape: Shape, n: number): Float32Array {
  return Float32Array.from({ length: n }, (_, i) => {
    const p = i / n;
    switch (shape) {
      case 'sine':
        return Math.sin(2 * Math.PI * p);
      case 'triangle':
        return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
      case 'saw':
        return p < 0.5 ? 2 * p : 2 * p - 2;
      case 'square':
        return p < 0.5 ? 0.8 : -0.8;
      default:
        return p < 0.2 ? 0.8 : -0.8;
    }
  });
}

/** `count` frames morphing linearly through the five shapes. */
export function morphFrames(count: number, n = 2048): Float32Array[] {
  const shapes: Shape[] = ['sine', 'triangle', 'saw', 'square', 'pulse'];
  const bases = shapes.map((s) => shapeFrame(s, n));
  return Array.from({ length: count }, (_, f) => {
    const pos = count > 1 ? (f / (count - 1)) * (bases.length - 1) : 0;
    const k = Math.min(bases.length - 2, Math.floor(pos));
    const t = pos - k;
    const a = bases[k];
    const b = bases[k + 1];
    return Float32Array.from({ length: n }, (_, i) => a[i] * (1 - t) + b[i] * t);
  });
}

/** Keyframes where the five shapes sit in a morph of `count` frames. */
export function shapeKeys(count: number): boolean[] {
  const keys = new Array<boolean>(count).fill(false);
  for (let s = 0; s < 5; s++) keys[Math.round((s * (count - 1)) / 4)] = true;
  return keys;
}
