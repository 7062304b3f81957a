// The context menu: one menu for the page, placed at the pointer.

export type MenuItem =
  | { label: string; shortcut?: string; action: () => void; disabled?: boolean; danger?: boolean }
  | { separator: true }
  | { heading: string };

export type MenuAction = Extract<MenuItem, { action: () => void }>;

export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
}

export const contextMenuStore = $state<{ menu: OpenMenu | null }>({ menu: null });

interface PointerLike {
  clientX: number;
  clientY: number;
  preventDefault?: () => void;
  stopPropagation?: () => void;
}

/** Opens the menu at the pointer and stops the browser's own menu and the event. */
export function openContextMenu(event: PointerLike, items: MenuItem[]): void {
  event.preventDefault?.();
  event.stopPropagation?.();
  const at = (v: number) => (Number.isFinite(v) ? v : 0);
  contextMenuStore.menu = { x: at(event.clientX), y: at(event.clientY), items };
}

export function closeContextMenu(): void {
  contextMenuStore.menu = null;
}

export function isAction(item: MenuItem): item is MenuAction {
  return 'action' in item;
}

export function isEnabled(item: MenuItem): boolean {
  return isAction(item) && item.disabled !== true;
}

/**
 * The menu's top-left corner so that a menu of the given size stays `margin`
 * pixels inside the window: moved left and up just enough.
 */
export function menuPlacement(
  x: number,
  y: number,
  width: number,
  height: number,
  viewWidth: number,
  viewHeight: number,
  margin = 6,
): { left: number; top: number } {
  const left = Math.max(margin, Math.min(x, viewWidth - margin - width));
  const top = Math.max(margin, Math.min(y, viewHeight - margin - height));
  return { left, top };
}

/** The next enabled item from `from` in direction `step` (cyclic), or -1 when none is enabled. */
export function nextEnabled(items: readonly MenuItem[], from: number, step: 1 | -1): number {
  const n = items.length;
  for (let k = 1; k <= n; k++) {
    const i = (((from + step * k) % n) + n) % n;
    if (isEnabled(items[i])) return i;
  }
  return -1;
}
