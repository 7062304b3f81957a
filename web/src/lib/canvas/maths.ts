// Small numeric helpers shared by the canvas views.

/** The remainder of a ÷ m with the sign of m (a true modulo, unlike `%`). */
export function mod(a: number, m: number): number {
  const r = a % m;
  return r !== 0 && r < 0 !== m < 0 ? r + m : r;
}

export function clamp(v: number, lo: number, hi: number): number {
  return v < lo ? lo : v > hi ? hi : v;
}

/** 3t² − 2t³ of t clamped to 0 … 1. */
export function smoothstep(t: number): number {
  const c = clamp(t, 0, 1);
  return c * c * (3 - 2 * c);
}
