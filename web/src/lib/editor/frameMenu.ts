// The frame context menu: keyframe mark, copy and paste, shapes, simple edits and,
// depending on the table's shape, row edits or line selection. Installed as the
// page's frame menu when this module loads.
import { normalize, removeDc } from '$lib/lumencore';
import type { MenuItem } from '$lib/ui/contextMenu.svelte';
import { basicFrameMenuItems, setFrameMenu } from '$lib/ui/frameMenu';
import { tableStore, type Frame } from '$lib/table';
import { frameClipboard } from './clipboard.svelte';
import { makeShape, type ShapeName } from './shapes';
import { plural } from '$lib/text/plural';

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
 * The frame menu of frame `index`: the shell's keyframe and row or line entries
 * around the clipboard, shapes and edits. A frame that is not a target is selected
 * first; every edit then applies to all targets as one undo step.
 */
export function frameMenuItems(index: number): MenuItem[] {
  const table = tableStore;
  if (index < 0 || index >= table.frameCount) return [];
  const [keyframe, ...lines] = basicFrameMenuItems(index);
  const count = table.targets.length;
  const several = count > 1;
  const size = table.frameSize;
  const fill = (make: () => Frame) => () => {
    const frame = make();
    table.transformFrame(() => frame.slice());
  };
  const edit = (fn: (frame: Frame) => Frame) => () => table.transformFrame(fn);
  return [
    keyframe,
    separator,
    { label: 'Copy wave', action: () => frameClipboard.copy(table.frames[index]) },
    {
      label: several ? `Paste into ${plural(count, 'frame')}` : 'Paste wave',
      disabled: frameClipboard.empty,
      action: () => {
        const frame = frameClipboard.pasteAt(table.frameSize);
        if (frame !== null) table.transformFrame(() => frame.slice());
      },
    },
    separator,
    { heading: several ? `Shape (${plural(count, 'frame')})` : 'Shape' },
    ...menuShapes.map(([label, shape]): MenuItem => ({ label, action: fill(() => makeShape(shape, size)) })),
    separator,
    { label: 'Invert', action: edit(invert) },
    { label: 'Reverse', action: edit(reverse) },
    { label: 'Normalize', action: edit((frame) => normalize(frame, frame.length, false, 1)) },
    { label: 'Remove DC', action: edit((frame) => removeDc(frame, frame.length)) },
    { label: 'Clear', action: edit((frame) => new Float32Array(frame.length)) },
    ...lines,
  ];
}

setFrameMenu(frameMenuItems);
