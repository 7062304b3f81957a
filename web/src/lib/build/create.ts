// "Create table": the result replaces the table as one undoable step, shaped for
// the chosen device's frame size, with the seed's cell focused when it sits in
// the middle.
import type { DeviceProfile } from '$lib/devices';
import { resampleTable } from '$lib/lumencore';
import { flattenFrames, indexOf, splitFrames, type Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';
import type { BuildResult } from './result';
import { plural } from '$lib/text/plural';

/** The frames at a frame size the device reads: resampled to its default size when it does not read theirs. */
export function framesForDevice(frames: Frame[], device: Pick<DeviceProfile, 'frameSizes' | 'defaultFrameSize'> | undefined): Frame[] {
  const n = frames[0]?.length ?? 0;
  if (device === undefined || n === 0 || device.frameSizes.includes(n)) return frames;
  return splitFrames(resampleTable(flattenFrames(frames), n, device.defaultFrameSize), device.defaultFrameSize);
}

/** The frame to focus in a result: the seed's cell when it sits in the middle of every axis, else the first. */
export function focusIndex(result: Pick<BuildResult, 'frames' | 'rows' | 'layers'>, centered: boolean): number {
  if (!centered) return 0;
  const { rows, layers } = result;
  const cols = result.frames.length / (rows * layers);
  return indexOf(Math.floor((cols - 1) / 2), Math.floor((rows - 1) / 2), Math.floor((layers - 1) / 2), cols, rows);
}

/** "Built 8 × 8 × 4 volume", "Built 8 × 8 grid" or "Built 64 frames". */
export function builtText(result: Pick<BuildResult, 'frames' | 'rows' | 'layers'>): string {
  const { rows, layers } = result;
  const count = result.frames.length;
  const cols = count / (rows * layers);
  if (layers > 1) return `Built ${cols} × ${rows} × ${layers} volume`;
  if (rows > 1) return `Built ${cols} × ${rows} grid`;
  return `Built ${plural(count, 'frame')}`;
}

/**
 * Replaces the table with the result (one undo step; the name and origin stay) and
 * answers the toast. The old table's marks never carry over: a sweep has none.
 */
export function createBuiltTable(table: TableModel, result: BuildResult, options: { centered: boolean; device?: DeviceProfile }): string {
  const frames = framesForDevice(result.frames, options.device);
  table.apply(frames, {
    rows: result.rows,
    layers: result.layers,
    keys: result.keys ?? new Array<boolean>(frames.length).fill(false),
    frameSize: frames[0].length,
    selected: focusIndex(result, options.centered),
  });
  return builtText(result);
}
