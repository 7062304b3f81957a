// The panel layout store: loaded once from "lumentide.layout", saved whole
// after each change. Page thread only.
import { readJsonPref, writePref } from '$lib/theme/prefs';
import { clampSize, layoutDefaults, readLayout, type LayoutPrefs, type ModView, type SideTab, type SizeField } from './layoutPrefs';

const prefName = 'layout';

export class LayoutStore implements LayoutPrefs {
  libWidth = $state(layoutDefaults.libWidth);
  sideWidth = $state(layoutDefaults.sideWidth);
  tableShare = $state(layoutDefaults.tableShare);
  sheetShare = $state(layoutDefaults.sheetShare);
  libOpen = $state(layoutDefaults.libOpen);
  sideOpen = $state(layoutDefaults.sideOpen);
  tableOpen = $state(layoutDefaults.tableOpen);
  editorOpen = $state(layoutDefaults.editorOpen);
  sideTab = $state<SideTab>(layoutDefaults.sideTab);
  modView = $state<ModView>(layoutDefaults.modView);

  constructor(stored: Record<string, unknown> | null = readJsonPref(prefName)) {
    Object.assign(this, readLayout(stored));
  }

  snapshot(): LayoutPrefs {
    return {
      libWidth: this.libWidth,
      sideWidth: this.sideWidth,
      tableShare: this.tableShare,
      sheetShare: this.sheetShare,
      libOpen: this.libOpen,
      sideOpen: this.sideOpen,
      tableOpen: this.tableOpen,
      editorOpen: this.editorOpen,
      sideTab: this.sideTab,
      modView: this.modView,
    };
  }

  save(): void {
    writePref(prefName, JSON.stringify(this.snapshot()));
  }

  /** Sets a size during a drag, kept inside its range (not saved until `save`). */
  drag(field: SizeField, value: number): void {
    if (Number.isFinite(value)) this[field] = clampSize(field, value);
  }

  /** Puts a size back to its default and saves (double-click on a splitter). */
  reset(field: SizeField): void {
    this[field] = layoutDefaults[field];
    this.save();
  }

  /** Changes other fields and saves. */
  set(changes: Partial<Omit<LayoutPrefs, SizeField>>): void {
    Object.assign(this, changes);
    this.save();
  }
}

export const layoutStore = new LayoutStore();
