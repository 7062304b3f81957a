// The frame context menu: keyframe mark, copy and paste, shapes, simple edits and,
// depending on the table's shape, row edits or line selection.
import { normalize, removeDc } from '$lib/lumencore';
import { tableStore, type Frame, type TableModel } from '$lib/table';
import { frameClipboard, type FrameClipboard } from './clipboard.svelte';
import { makeShape, type ShapeName } from './shapes';

export type MenuItem =
  | { label: string; shortcut?: string; action: () => void; disabled?: boolean; danger?: boolean }
  | { separator: true }
  | { heading: string };

const separator: MenuItem = { separator: true };

const menuShapes: readonly [string, ShapeName][] = [
  ['Sine', 'sine'],
  ['Triangle', 'triangle'],
  ['Saw', 'saw'],
  ['Square', 'square'],
  ['Pulse', 'pulse'],
];

const invert = (frame: Frame): Frame => frame.map((v) => -v);
const reverse = (frame: Frame): Frame => frame.slice().reverse();

/**
 * The frame menu of frame `index`. A frame that is not a target is selected first;
 * every edit then applies to all targets as one undo step.
 */
export function frameMenuItems(index: number, table: TableModel = tableStore, clipboard: FrameClipboard = frameClipboard): MenuItem[] {
  if (index < 0 || index >= table.frameCount) return [];
  if (!table.targets.includes(index)) table.select(index);
  const count = table.targets.length;
  const several = count > 1;
  const size = table.frameSize;
  const fill = (make: () => Frame) => () => {
    const frame = make();
    table.transformFrame(() => frame.slice());
  };
  const edit = (fn: (frame: Frame) => Frame) => () => table.transformFrame(fn);

  const items: MenuItem[] = [
    { label: table.keys[index] ? 'Remove keyframe' : 'Set as keyframe', shortcut: 'K', action: () => table.toggleKey(index) },
    separator,
    { label: 'Copy wave', action: () => clipboard.copy(table.frames[index]) },
    {
      label: several ? `Paste into ${count} frames` : 'Paste wave',
      disabled: clipboard.empty,
      action: () => {
        const frame = clipboard.pasteAt(table.frameSize);
        if (frame !== null) table.transformFrame(() => frame.slice());
      },
    },
    separator,
    { heading: several ? `Shape (${count} frames)` : 'Shape' },
    ...menuShapes.map(([label, shape]): MenuItem => ({ label, action: fill(() => makeShape(shape, size)) })),
    separator,
    { label: 'Invert', action: edit(invert) },
    { label: 'Reverse', action: edit(reverse) },
    { label: 'Normalize', action: edit((frame) => normalize(frame, frame.length, false, 1)) },
    { label: 'Remove DC', action: edit((frame) => removeDc(frame, frame.length)) },
    { label: 'Clear', action: edit((frame) => new Float32Array(frame.length)) },
  ];
  if (!table.is2D) {
    items.push(
      separator,
      { label: 'Duplicate frame', shortcut: '⌘D', action: () => table.duplicate(index) },
      { label: 'Delete frame', shortcut: '⌫', danger: true, disabled: table.frameCount <= 1, action: () => table.remove(index) },
    );
  } else {
    const cell = table.cell(index);
    items.push(
      separator,
      { label: 'Select row', action: () => table.selectLine('row', cell.y) },
      { label: 'Select column', action: () => table.selectLine('col', cell.x) },
    );
    if (table.is3D) items.push({ label: 'Select layer', action: () => table.selectLine('layer', cell.z) });
  }
  return items;
}
