// Theme colours for canvas drawing. The variables live on the document root; reading
// one also reads the theme choice, so a drawing effect that uses them runs again when
// the theme changes.
import { themeStore } from '$lib/theme/themeStore.svelte';

export type Rgb = readonly [number, number, number];

let cacheTheme = '';
const cache = new Map<string, string>();

/** The current value of a theme variable ("--accent" or "accent"), trimmed; "" when unset. */
export function cssVar(name: string): string {
  const theme = themeStore.resolved;
  if (typeof document === 'undefined') return '';
  const root = document.documentElement;
  const key = `${theme}|${root.getAttribute('data-theme') ?? ''}`;
  if (key !== cacheTheme) {
    cache.clear();
    cacheTheme = key;
  }
  const prop = name.startsWith('--') ? name : `--${name}`;
  let value = cache.get(prop);
  if (value === undefined) {
    value = getComputedStyle(root).getPropertyValue(prop).trim();
    cache.set(prop, value);
  }
  return value;
}

/** "rgba(" + the variable's triple + ", " + alpha + ")", for variables holding "r, g, b". */
export function cssRgba(name: string, alpha: number): string {
  return `rgba(${cssVar(name)}, ${alpha})`;
}

/** A theme variable as red, green and blue (0-255); black when it cannot be read. */
export function cssRgb(name: string): Rgb {
  return parseColour(cssVar(name)) ?? [0, 0, 0];
}

/** Reads "#rgb", "#rrggbb", "#rrggbbaa", "r, g, b" and "rgb(…)"/"rgba(…)"; null otherwise. */
export function parseColour(text: string): Rgb | null {
  const t = text.trim();
  const hex = /^#([0-9a-f]{3,8})$/i.exec(t);
  if (hex !== null) {
    const h = hex[1];
    if (h.length === 3 || h.length === 4) {
      return [0, 1, 2].map((i) => parseInt(h[i] + h[i], 16)) as unknown as Rgb;
    }
    if (h.length === 6 || h.length === 8) {
      return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as unknown as Rgb;
    }
    return null;
  }
  const body = /^rgba?\((.*)\)$/i.exec(t)?.[1] ?? t;
  const parts = body.split(/[\s,/]+/).filter((p) => p !== '');
  if (parts.length < 3) return null;
  const rgb = parts.slice(0, 3).map(Number);
  return rgb.every((v) => Number.isFinite(v)) ? (rgb.map((v) => Math.min(255, Math.max(0, v))) as unknown as Rgb) : null;
}

/** `from` moved toward `to` by t (0 … 1). */
export function mixRgb(from: Rgb, to: Rgb, t: number): Rgb {
  return [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t];
}

/** A CSS colour text of a colour and an alpha; channels rounded. */
export function rgbaText(rgb: Rgb, alpha = 1): string {
  return `rgba(${Math.round(rgb[0])}, ${Math.round(rgb[1])}, ${Math.round(rgb[2])}, ${alpha})`;
}
