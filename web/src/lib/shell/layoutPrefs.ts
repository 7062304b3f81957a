// The panel layout as stored under "lumentide.layout": defaults overlaid with
// the stored object, every field type-checked, the panel widths clamped.

export type SideTab = 'edit' | 'play' | 'library';
export type ModView = 'list' | 'matrix';

export interface LayoutPrefs {
  libWidth: number;
  sideWidth: number;
  tableShare: number;
  sheetShare: number;
  libOpen: boolean;
  sideOpen: boolean;
  tableOpen: boolean;
  editorOpen: boolean;
  sideTab: SideTab;
  modView: ModView;
}

export type SizeField = 'libWidth' | 'sideWidth' | 'tableShare' | 'sheetShare';

export const layoutDefaults: Readonly<LayoutPrefs> = {
  libWidth: 220,
  sideWidth: 320,
  tableShare: 0.5,
  sheetShare: 0.38,
  libOpen: true,
  sideOpen: true,
  tableOpen: true,
  editorOpen: true,
  sideTab: 'edit',
  modView: 'list',
};

/** The range each size keeps while it is dragged. */
export const layoutRanges: Readonly<Record<SizeField, readonly [number, number]>> = {
  libWidth: [160, 420],
  sideWidth: [310, 480],
  tableShare: [0.15, 0.85],
  sheetShare: [0.2, 0.65],
};

const sideTabs: readonly SideTab[] = ['edit', 'play', 'library'];
const modViews: readonly ModView[] = ['list', 'matrix'];
const flags = ['libOpen', 'sideOpen', 'tableOpen', 'editorOpen'] as const;

export function clampSize(field: SizeField, value: number): number {
  const [lo, hi] = layoutRanges[field];
  return Math.min(hi, Math.max(lo, value));
}

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/**
 * The layout from a stored object (or null). The widths are clamped to their
 * drag ranges; a stored share is kept as it is when it lies within 0-1 (it
 * comes back into range at the next drag) and any other value is dropped.
 */
export function readLayout(stored: Record<string, unknown> | null): LayoutPrefs {
  const prefs: LayoutPrefs = { ...layoutDefaults };
  if (stored === null) return prefs;
  for (const field of ['libWidth', 'sideWidth'] as const) {
    if (isNumber(stored[field])) prefs[field] = clampSize(field, stored[field]);
  }
  for (const field of ['tableShare', 'sheetShare'] as const) {
    const v = stored[field];
    if (isNumber(v) && v > 0 && v < 1) prefs[field] = v;
  }
  for (const field of flags) if (typeof stored[field] === 'boolean') prefs[field] = stored[field];
  if (sideTabs.includes(stored.sideTab as SideTab)) prefs.sideTab = stored.sideTab as SideTab;
  if (modViews.includes(stored.modView as ModView)) prefs.modView = stored.modView as ModView;
  return prefs;
}

/**
 * The tab the side panel shows: "library" only where the library tab exists
 * (portrait, stand-alone); elsewhere it acts as "edit".
 */
export function shownSideTab(tab: SideTab, portrait: boolean, plugin: boolean): SideTab {
  return tab === 'library' && (!portrait || plugin) ? 'edit' : tab;
}
