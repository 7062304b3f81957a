// The interface size: a page preference applied by the iPad viewport, the plug-in's
// zoom, the desktop app's web-view zoom or the root element's CSS zoom.
import { isIPad, isPlugin } from '$lib/bridge/platform';
import { postToPlugin } from '$lib/bridge/channel';
import { readPref, writePref } from './prefs';

export const uiScales: readonly number[] = [0.75, 0.85, 1, 1.15, 1.3, 1.5];
export const defaultViewport = 'width=device-width, initial-scale=1.0, viewport-fit=cover';

/** A stored size from 0.5 to 2 is taken; anything else (text, NaN, out of range) gives 1. */
export function parseUiScale(text: string | null): number {
  if (text === null || text.trim() === '') return 1;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0.5 && value <= 2 ? value : 1;
}

export function uiScaleLabel(value: number): string {
  return `${Math.round(value * 100)}%`;
}

/** The iPad viewport content for a size. */
export function viewportFor(value: number, deviceWidth: number): string {
  if (value === 1) return defaultViewport;
  return (
    `width=${Math.round(deviceWidth / value)}, initial-scale=${value}, minimum-scale=${value}, ` +
    `maximum-scale=${value}, user-scalable=no, viewport-fit=cover`
  );
}

/** Zoom of the stand-alone desktop application's web view; installed by that application. */
let desktopZoom: ((value: number) => unknown) | null = null;

export function setDesktopZoom(zoom: ((value: number) => unknown) | null): void {
  desktopZoom = zoom;
}

export const uiScaleStore = $state({ value: parseUiScale(readPref('uiScale')) });

function deviceWidth(): number {
  const vv = window.visualViewport;
  return vv ? vv.width * vv.scale : window.innerWidth;
}

async function applyScale(value: number): Promise<void> {
  if (isIPad) {
    const meta = document.querySelector('meta[name="viewport"]');
    meta?.setAttribute('content', viewportFor(value, deviceWidth()));
  } else if (isPlugin) {
    postToPlugin({ type: 'zoom', scale: value });
  } else if (desktopZoom !== null) {
    await desktopZoom(value);
  } else if (typeof document !== 'undefined') {
    document.documentElement.style.setProperty('zoom', String(value));
  }
}

let orientationHooked = false;

function hookOrientation(): void {
  if (!isIPad || orientationHooked || typeof window === 'undefined') return;
  orientationHooked = true;
  window.addEventListener('orientationchange', () => {
    setTimeout(() => {
      if (uiScaleStore.value !== 1) void applyScale(uiScaleStore.value).catch(() => {});
    }, 300);
  });
}

export async function setUiScale(value: number): Promise<void> {
  uiScaleStore.value = value;
  writePref('uiScale', String(value));
  hookOrientation();
  try {
    await applyScale(value);
  } catch (error) {
    console.warn('Couldn’t scale the interface', error);
  }
}

/** Re-applies a stored size other than 1 at start-up; failures are ignored. */
export async function applyUiScale(): Promise<void> {
  hookOrientation();
  if (uiScaleStore.value === 1) return;
  try {
    await applyScale(uiScaleStore.value);
  } catch {
    // The page stays at its natural size.
  }
}
