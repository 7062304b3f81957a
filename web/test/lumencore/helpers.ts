// Fixtures shared by the library binding tests.

export const f32 = (values: number[]): Float32Array => Float32Array.from(values);

/** `length` samples of a sine of `hz` cycles per `rate` samples, from phase `phase`. */
export function sine(length: number, hz: number, rate: number, phase = 0, amp = 1): Float32Array {
  return Float32Array.from({ length }, (_, i) => amp * Math.sin((2 * Math.PI * hz * i) / rate + phase));
}

export function concat(...parts: Float32Array[]): Float32Array {
  const out = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** Bitwise equality of two float arrays (tells NaN payloads and -0 apart). */
export function sameBits(a: Float32Array, b: Float32Array): boolean {
  if (a.length !== b.length) return false;
  const x = new Uint32Array(a.buffer, a.byteOffset, a.length);
  const y = new Uint32Array(b.buffer, b.byteOffset, b.length);
  return x.every((v, i) => v === y[i]);
}

export const frameOf = (table: Float32Array, index: number, size: number): Float32Array => table.slice(index * size, (index + 1) * size);

export const mean = (x: ArrayLike<number>): number => Array.from(x).reduce((s, v) => s + v, 0) / x.length;

export const peak = (x: ArrayLike<number>): number => Array.from(x).reduce((m, v) => Math.max(m, Math.abs(v)), 0);
