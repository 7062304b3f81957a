// Whether scanning starts and stops with the audition transport, kept in local
// storage as "lumentide.scanWithTransport". Every access is guarded: without
// storage the preference is on and changes are not kept.

export const SCAN_WITH_TRANSPORT_KEY = 'lumentide.scanWithTransport';

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** Off only when the stored text is "false". */
export function loadScanWithTransport(): boolean {
  try {
    return storage()?.getItem(SCAN_WITH_TRANSPORT_KEY) !== 'false';
  } catch {
    return true;
  }
}

export function saveScanWithTransport(on: boolean): void {
  try {
    storage()?.setItem(SCAN_WITH_TRANSPORT_KEY, on ? 'true' : 'false');
  } catch {
    // A full or refused storage only loses the preference.
  }
}
