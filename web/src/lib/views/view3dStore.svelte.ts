// The angle and zoom shared by every 3-D view on the page. The angle is stored under
// "lumentide.view3d"; pan and zoom are not stored. Page thread only.
import { readJsonPref, writePref } from '$lib/theme/prefs';
import { angleAt, readStoredAngle } from './angles';
import { clampZoom } from './panZoom';
import type { PanZoom, ViewAngle } from './projection';

export const view3dAngle: ViewAngle = $state(readStoredAngle(readJsonPref('view3d')));
export const view3dPanZoom: PanZoom = $state({ scale: 1, panX: 0, panY: 0 });

export function saveViewAngle(): void {
  writePref('view3d', JSON.stringify({ yaw: view3dAngle.yaw, pitch: view3dAngle.pitch }));
}

/** Sets the angle at once (a drag); saved only by `saveViewAngle`. */
export function putViewAngle(yaw: number, pitch: number): void {
  if (!Number.isFinite(yaw) || !Number.isFinite(pitch)) return;
  view3dAngle.yaw = yaw;
  view3dAngle.pitch = pitch;
}

interface Clock {
  now(): number;
  frame(step: () => void): unknown;
  cancel(id: unknown): void;
}

const browserClock: Clock = {
  now: () => performance.now(),
  frame: (step) => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(step) : setTimeout(step, 16)),
  cancel: (id) => (typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(id as number) : clearTimeout(id as number)),
};

let clock: Clock = browserClock;
let pending: unknown = null;

/** Replaces the animation clock (tests); null restores the browser's. */
export function setAnimationClock(next: Clock | null): void {
  clock = next ?? browserClock;
}

export function stopViewAnimation(): void {
  if (pending !== null) clock.cancel(pending);
  pending = null;
}

/** Turns to an angle the short way round over `duration` ms, one step per frame; the final angle is saved. */
export function setViewAngle(yaw: number, pitch: number, duration = 280): void {
  stopViewAnimation();
  if (!Number.isFinite(yaw) || !Number.isFinite(pitch)) return;
  const from = { yaw: view3dAngle.yaw, pitch: view3dAngle.pitch };
  const to = { yaw, pitch };
  const start = clock.now();
  const step = () => {
    const t = duration > 0 ? (clock.now() - start) / duration : 1;
    const at = angleAt(from, to, t);
    view3dAngle.yaw = at.yaw;
    view3dAngle.pitch = at.pitch;
    if (t >= 1) {
      pending = null;
      saveViewAngle();
    } else {
      pending = clock.frame(step);
    }
  };
  if (duration > 0) pending = clock.frame(step);
  else step();
}

export function resetPanZoom(): void {
  view3dPanZoom.scale = 1;
  view3dPanZoom.panX = 0;
  view3dPanZoom.panY = 0;
}

/** Sets pan and zoom (kept within the zoom range). */
export function putPanZoom(next: PanZoom): void {
  if (![next.scale, next.panX, next.panY].every(Number.isFinite)) return;
  view3dPanZoom.scale = clampZoom(next.scale);
  view3dPanZoom.panX = next.panX;
  view3dPanZoom.panY = next.panY;
}
