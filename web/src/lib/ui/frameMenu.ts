// The frame menu, opened from the views and the frame editor. The frame
// editor's module installs the full menu (`setFrameMenu`); until then the
// menu holds the table model's own frame commands.
import { tableStore } from '$lib/table/tableModel.svelte';
import { openContextMenu, type MenuItem } from './contextMenu.svelte';

export type FrameMenuItems = (index: number) => MenuItem[];

/** The keyframe mark, the row edits and the line selections of a frame. */
export function basicFrameMenuItems(index: number): MenuItem[] {
  const t = tableStore;
  if (!t.targets.includes(index)) t.select(index);
  const items: MenuItem[] = [
    { label: t.keys[index] ? 'Remove keyframe' : 'Set as keyframe', shortcut: 'K', action: () => t.toggleKey(index) },
  ];
  if (!t.is2D) {
    items.push(
      { separator: true },
      { label: 'Duplicate frame', shortcut: '⌘D', action: () => t.duplicate(index) },
      { label: 'Delete frame', shortcut: '⌫', danger: true, disabled: t.frameCount <= 1, action: () => t.remove(index) },
    );
  } else {
    const cell = t.cell(index);
    items.push(
      { separator: true },
      { label: 'Select row', action: () => t.selectLine('row', cell.y) },
      { label: 'Select column', action: () => t.selectLine('col', cell.x) },
    );
    if (t.is3D) items.push({ label: 'Select layer', action: () => t.selectLine('layer', cell.z) });
  }
  return items;
}

let frameMenuItems: FrameMenuItems = basicFrameMenuItems;

export function setFrameMenu(items: FrameMenuItems): void {
  frameMenuItems = items;
}

/** Opens the frame menu of a frame; an index outside the table is ignored. */
export function openFrameMenu(event: MouseEvent, index: number): void {
  if (!Number.isInteger(index) || index < 0 || index >= tableStore.frameCount) return;
  openContextMenu(event, frameMenuItems(index));
}
