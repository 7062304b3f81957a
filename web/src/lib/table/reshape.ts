// Shape changes of a whole table: re-wrapping, spreading a row, resizing grids and
// volumes layer by layer and cell by cell.
import { needOneFrame, resizeGrid, spreadKeyframes } from './fills';
import { isCount, type Frame } from './frames';

export interface Shape {
  cols: number;
  rows: number;
  layers: number;
}

export interface Reshaped {
  frames: Frame[];
  keys: boolean[];
  rows: number;
  layers: number;
  /** The new focused frame, or undefined to keep the current one. */
  selected: number | undefined;
}

const isRow = (s: Shape) => s.rows === 1 && s.layers === 1;

/** Throws unless every size of the shape is a whole number of at least 1. */
export function checkShape(shape: Shape): void {
  if (!isCount(shape.cols) || !isCount(shape.rows) || !isCount(shape.layers)) throw new Error(needOneFrame);
}

/**
 * The table in the target shape, or null when the shape does not change. Throws
 * the fills' errors and refuses sizes that are not whole numbers of at least 1.
 */
export function reshapeTable(
  frames: readonly Frame[],
  keys: readonly boolean[],
  from: Shape,
  to: Shape,
  spectral: boolean,
): Reshaped | null {
  checkShape(to);
  if (from.cols === to.cols && from.rows === to.rows && from.layers === to.layers) return null;
  const count = to.cols * to.rows * to.layers;
  const oldCount = frames.length;

  if (count === oldCount && (isRow(to) || isRow(from))) {
    return { frames: frames.slice(), keys: keys.slice(), rows: to.rows, layers: to.layers, selected: undefined };
  }
  if (isRow(to) || isRow(from)) {
    const spread = spreadKeyframes(frames, keys, count, spectral);
    return { ...spread, rows: to.rows, layers: to.layers, selected: 0 };
  }

  let outFrames = frames.slice();
  let outKeys = keys.slice();
  const oldLayerSize = from.cols * from.rows;
  if (to.cols !== from.cols || to.rows !== from.rows) {
    const resizedFrames: Frame[] = [];
    const resizedKeys: boolean[] = [];
    for (let z = 0; z < from.layers; z++) {
      const layerFrames = outFrames.slice(z * oldLayerSize, (z + 1) * oldLayerSize);
      const layerKeys = outKeys.slice(z * oldLayerSize, (z + 1) * oldLayerSize);
      const ownKeys = layerKeys.filter(Boolean).length >= 2;
      const resized = resizeGrid(
        layerFrames,
        ownKeys ? layerKeys : layerKeys.map(() => true),
        from.cols,
        from.rows,
        to.cols,
        to.rows,
        spectral,
      );
      resizedFrames.push(...resized.frames);
      resizedKeys.push(...(ownKeys ? resized.keys : resized.keys.map(() => false)));
    }
    outFrames = resizedFrames;
    outKeys = resizedKeys;
  }
  if (to.layers !== from.layers) {
    const layerSize = to.cols * to.rows;
    const spreadFrames: Frame[] = new Array<Frame>(count);
    const spreadKeys: boolean[] = new Array<boolean>(count).fill(false);
    for (let c = 0; c < layerSize; c++) {
      const cellFrames: Frame[] = [];
      const cellKeys: boolean[] = [];
      for (let z = 0; z < from.layers; z++) {
        cellFrames.push(outFrames[z * layerSize + c]);
        cellKeys.push(outKeys[z * layerSize + c]);
      }
      const spread = spreadKeyframes(cellFrames, cellKeys, to.layers, spectral);
      for (let z = 0; z < to.layers; z++) {
        spreadFrames[z * layerSize + c] = spread.frames[z];
        spreadKeys[z * layerSize + c] = spread.keys[z];
      }
    }
    outFrames = spreadFrames;
    outKeys = spreadKeys;
  }
  return { frames: outFrames, keys: outKeys, rows: to.rows, layers: to.layers, selected: 0 };
}
