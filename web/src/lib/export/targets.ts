// The export dialog's targets: the two generic WAV targets around the device
// profiles (software first, then hardware), and where each target's file goes.
import { deviceProfiles, profileBlurb, type DeviceProfile } from '$lib/devices';
import { askLocation, type DeviceCollection } from './settings';

export type GenericKind = 'lumentide' | 'other';

export interface ExportTarget {
  id: string;
  label: string;
  blurb: string;
  profile?: DeviceProfile;
  generic?: GenericKind;
  /** A group heading shown before this target. */
  heading?: string;
}

export const lumentideTarget: ExportTarget = {
  id: 'lumentide',
  label: 'Lumentide & Veldra',
  blurb: 'Keeps the grid or volume shape (wt3d); other synths read it as one row',
  generic: 'lumentide',
};

export const otherTarget: ExportTarget = {
  id: 'other',
  label: 'Other tools',
  blurb: 'A WAV with the frame size and format you choose',
  generic: 'other',
  heading: 'Anything else',
};

function profileTargets(kind: DeviceProfile['kind'], heading: string): ExportTarget[] {
  return deviceProfiles
    .filter((p) => p.kind === kind)
    .map((profile, i) => ({
      id: profile.id,
      label: profile.name,
      blurb: profileBlurb(profile),
      profile,
      ...(i === 0 ? { heading } : {}),
    }));
}

export const exportTargets: readonly ExportTarget[] = [
  lumentideTarget,
  ...profileTargets('software', 'Synths'),
  ...profileTargets('hardware', 'Hardware'),
  otherTarget,
];

export const exportTargetIds: readonly string[] = exportTargets.map((t) => t.id);

export function targetById(id: string): ExportTarget {
  return exportTargets.find((t) => t.id === id) ?? lumentideTarget;
}

/** The linked folders a target can write into: its profile's, unless it plays into the device as audio. */
export function targetFolders(target: ExportTarget, collections: readonly DeviceCollection[]): DeviceCollection[] {
  const profile = target.profile;
  if (profile === undefined || profile.audioTransfer) return [];
  return collections.filter((c) => c.profileId === profile.id);
}

/**
 * Where the target's export goes: the stored choice when it is "ask" or one of
 * its linked folders, else its first linked folder, else "ask".
 */
export function targetLocation(target: ExportTarget, collections: readonly DeviceCollection[], stored: string | undefined): string {
  const folders = targetFolders(target, collections);
  if (stored === askLocation || folders.some((c) => c.id === stored)) return stored as string;
  return folders[0]?.id ?? askLocation;
}
