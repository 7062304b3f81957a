// "Build for": a device that reads a fixed grid or volume. Choosing one sets the
// layout, the size and (for devices that normalise every wave) normalising; the
// choice is kept in local storage.
import { profileById, shapedProfiles, type DeviceProfile, type DeviceShape } from '$lib/devices';
import { readPref, writePref } from '$lib/theme/prefs';
import type { BuildSettings, Dims } from './settings';

export const buildForPref = 'buildFor';
export const anyDeviceLabel = 'Any synth or device';

type ShapedProfile = DeviceProfile & { shape: DeviceShape };

/** The devices a table can be built for, in the profile table's order. */
export function buildDevices(): ShapedProfile[] {
  return shapedProfiles() as ShapedProfile[];
}

/** The shaped profile of an id, or undefined for "" and for ids that are not (or no longer) such a profile. */
export function buildDevice(id: string | null | undefined): ShapedProfile | undefined {
  if (typeof id !== 'string' || id === '') return undefined;
  const profile = profileById(id);
  return profile?.shape !== undefined ? (profile as ShapedProfile) : undefined;
}

/** The stored choice: a shaped profile's id, else "". */
export function readBuildFor(): string {
  return buildDevice(readPref(buildForPref))?.id ?? '';
}

export function writeBuildFor(id: string): void {
  writePref(buildForPref, buildDevice(id)?.id ?? '');
}

function shapeText(shape: DeviceShape): string {
  return shape.layers > 1 ? `${shape.cols} × ${shape.rows} × ${shape.layers}` : `${shape.cols} × ${shape.rows}`;
}

/** The entry in the device select, e.g. "4ms SWN (3 × 3 × 3)". */
export function deviceLabel(profile: ShapedProfile): string {
  return `${profile.name} (${shapeText(profile.shape)})`;
}

/** The note under the select while a device is chosen. */
export function deviceNote(profile: ShapedProfile): string {
  const { shape } = profile;
  const what = shape.layers > 1 ? `a ${shapeText(shape)} volume` : `an ${shapeText(shape)} grid`;
  const note = `${profile.name} reads ${what} of ${profile.defaultFrameSize}-sample waves, so the shape is set for it.`;
  return profile.buildNote ? `${note} ${profile.buildNote}` : note;
}

/** The layout of a device's shape: 3-D for layers, 2-D for rows, else a row. */
export function deviceDims(shape: DeviceShape): Dims {
  return shape.layers > 1 ? 3 : shape.rows > 1 ? 2 : 1;
}

/** The settings with the device's layout, size and (when it normalises each wave) normalising. */
export function withDeviceShape(settings: BuildSettings, profile: ShapedProfile): BuildSettings {
  const { cols, rows, layers } = profile.shape;
  return {
    ...settings,
    dims: deviceDims(profile.shape),
    cols,
    rows,
    layers,
    normalize: profile.normalizeEach === true ? true : settings.normalize,
  };
}
