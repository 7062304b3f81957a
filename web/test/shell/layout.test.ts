import { afterEach, describe, expect, it, vi } from 'vitest';
import { layoutDefaults, readLayout, shownSideTab } from '$lib/shell/layoutPrefs';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('stored layout', () => {
  it('is the defaults when nothing usable is stored', () => {
    expect(readLayout(null)).toEqual(layoutDefaults);
    expect(readLayout({})).toEqual(layoutDefaults);
  });

  it.each([
    ['libWidth', 1000, 420],
    ['libWidth', 10, 160],
    ['libWidth', 300, 300],
    ['libWidth', '300', 220],
    ['libWidth', Number.NaN, 220],
    ['libWidth', null, 220],
    ['sideWidth', 200, 310],
    ['sideWidth', 9999, 480],
    ['sideWidth', Number.POSITIVE_INFINITY, 320],
    ['tableShare', 0.9, 0.9],
    ['tableShare', 0.3, 0.3],
    ['tableShare', 7, 0.5],
    ['tableShare', -0.2, 0.5],
    ['sheetShare', 0.1, 0.1],
    ['sheetShare', 'wide', 0.38],
    ['libOpen', false, false],
    ['libOpen', 'false', true],
    ['sideTab', 'play', 'play'],
    ['sideTab', 'library', 'library'],
    ['sideTab', 'mixer', 'edit'],
    ['modView', 'matrix', 'matrix'],
    ['modView', 3, 'list'],
  ])('%s stored as %j loads as %j', (field, stored, loaded) => {
    const layout = readLayout({ [field]: stored });
    expect(layout[field as keyof typeof layout]).toBe(loaded);
    expect({ ...layout, [field]: layoutDefaults[field as keyof typeof layoutDefaults] }).toEqual(layoutDefaults);
  });

  it('shows a stored "library" tab only in the portrait sheet of the stand-alone page', () => {
    expect(shownSideTab('library', true, false)).toBe('library');
    expect(shownSideTab('library', false, false)).toBe('edit');
    expect(shownSideTab('library', true, true)).toBe('edit');
    expect(shownSideTab('play', false, true)).toBe('play');
  });
});

describe('layout store', () => {
  function stubStorage(initial: Record<string, string>) {
    const stored = new Map(Object.entries(initial));
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    });
    return stored;
  }

  it('loads "lumentide.layout" clamped, clamps while dragging, saves at the end and resets on double-click', async () => {
    const stored = stubStorage({ 'lumentide.layout': JSON.stringify({ libWidth: 1000, tableShare: 0.9, sideOpen: false }) });
    const { layoutStore } = await import('$lib/shell/layout.svelte');
    expect(layoutStore.libWidth).toBe(420);
    expect(layoutStore.tableShare).toBe(0.9);
    expect(layoutStore.sideOpen).toBe(false);

    layoutStore.drag('tableShare', 0.95);
    expect(layoutStore.tableShare).toBe(0.85);
    layoutStore.drag('sideWidth', 100);
    expect(layoutStore.sideWidth).toBe(310);
    layoutStore.drag('sideWidth', Number.NaN);
    expect(layoutStore.sideWidth).toBe(310);
    layoutStore.save();
    expect(JSON.parse(stored.get('lumentide.layout')!)).toEqual({
      ...layoutDefaults,
      libWidth: 420,
      sideWidth: 310,
      tableShare: 0.85,
      sideOpen: false,
    });

    layoutStore.reset('libWidth');
    expect(layoutStore.libWidth).toBe(220);
    expect(JSON.parse(stored.get('lumentide.layout')!).libWidth).toBe(220);

    layoutStore.set({ sideTab: 'play' });
    expect(JSON.parse(stored.get('lumentide.layout')!).sideTab).toBe('play');
  });

  it('uses the defaults when the stored text is not a JSON object or storage throws', async () => {
    stubStorage({ 'lumentide.layout': '[1,2]' });
    let { LayoutStore } = await import('$lib/shell/layout.svelte');
    expect(new LayoutStore().snapshot()).toEqual(layoutDefaults);
    vi.resetModules();
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('denied');
      },
      setItem() {
        throw new Error('denied');
      },
    });
    ({ LayoutStore } = await import('$lib/shell/layout.svelte'));
    const store = new LayoutStore();
    expect(store.snapshot()).toEqual(layoutDefaults);
    expect(() => store.set({ libOpen: false })).not.toThrow();
  });
});
