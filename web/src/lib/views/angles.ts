// View angles of the 3-D views: presets, the named views of the navigator, reading a
// stored angle, and the eased turn from one angle to another. Pure.
import { mod } from '$lib/canvas';
import type { ViewAngle } from './projection';

export const defaultAngle: ViewAngle = { yaw: 0.38, pitch: 0.55 };
export const gridAngle: ViewAngle = { yaw: 0, pitch: 0.8 };
export const cubeAngle: ViewAngle = { yaw: 0.45, pitch: 0.38 };

/** Pitch reachable by dragging; the top and bottom views go past it to ±π/2. */
export const pitchLimit = 1.5;

export type ViewPresetName = 'front' | 'back' | 'right' | 'left' | 'top' | 'bottom' | 'default';

export interface ViewPreset extends ViewAngle {
  name: ViewPresetName;
  label: string;
}

export const viewPresets: readonly ViewPreset[] = [
  { name: 'front', yaw: 0, pitch: 0, label: 'Front — frames stacked, looking through the table' },
  { name: 'back', yaw: Math.PI, pitch: 0, label: 'Back' },
  { name: 'right', yaw: Math.PI / 2, pitch: 0, label: 'Side — frames laid out left to right' },
  { name: 'left', yaw: -Math.PI / 2, pitch: 0, label: 'Other side' },
  { name: 'top', yaw: 0, pitch: Math.PI / 2, label: 'Top — looking down on the table' },
  { name: 'bottom', yaw: 0, pitch: -Math.PI / 2, label: 'Bottom' },
  { name: 'default', yaw: defaultAngle.yaw, pitch: defaultAngle.pitch, label: 'Default angle' },
];

export function viewPreset(name: ViewPresetName): ViewPreset {
  return viewPresets.find((p) => p.name === name)!;
}

/** The angle a double-click returns to. */
export function modeAngle(grid: boolean, cube: boolean): ViewAngle {
  return cube ? cubeAngle : grid ? gridAngle : defaultAngle;
}

/**
 * A stored angle: both fields finite numbers and the pitch within ±π/2, else the
 * default angle. The yaw is brought into −π … π (the same view).
 */
export function readStoredAngle(stored: unknown): ViewAngle {
  if (stored === null || typeof stored !== 'object') return { ...defaultAngle };
  const { yaw, pitch } = stored as Record<string, unknown>;
  if (typeof yaw !== 'number' || typeof pitch !== 'number') return { ...defaultAngle };
  if (!Number.isFinite(yaw) || !Number.isFinite(pitch) || Math.abs(pitch) > Math.PI / 2) return { ...defaultAngle };
  return { yaw: Math.abs(yaw) <= Math.PI ? yaw : wrapYaw(yaw), pitch };
}

/** The same yaw within −π … π. */
export function wrapYaw(yaw: number): number {
  return mod(yaw + Math.PI, 2 * Math.PI) - Math.PI;
}

/** The short way round from one yaw to another: a change within −π … π. */
export function yawDelta(from: number, to: number): number {
  return mod(to - from + 3 * Math.PI, 2 * Math.PI) - Math.PI;
}

/** Ease in and out: 2t² below half, else 1 − (2 − 2t)² ÷ 2. */
export function easeInOut(t: number): number {
  const c = Math.min(1, Math.max(0, t));
  return c < 0.5 ? 2 * c * c : 1 - ((2 - 2 * c) * (2 - 2 * c)) / 2;
}

/** The angle at progress t (0 … 1) of a turn from `from` toward `to`. */
export function angleAt(from: ViewAngle, to: ViewAngle, t: number): ViewAngle {
  const e = easeInOut(t);
  return { yaw: from.yaw + yawDelta(from.yaw, to.yaw) * e, pitch: from.pitch + (to.pitch - from.pitch) * e };
}

/** The navigator's readout: "22° · 32°", plus " · 1.5×" when zoomed. */
export function angleReadout(angle: ViewAngle, zoom = 1): string {
  const deg = (r: number) => Math.round((r * 180) / Math.PI);
  const yaw = deg(angle.yaw) % 360;
  const pitch = deg(angle.pitch);
  const text = `${yaw + 0}° · ${pitch + 0}°`;
  return Math.abs(zoom - 1) > 0.01 ? `${text} · ${zoom.toFixed(1)}×` : text;
}
