// Geometry of the 3-D view: the table's shape as the view sees it, where each frame's
// line lies, the rotation by yaw and pitch and the fitting of the table to the canvas.

export interface ViewAngle {
  yaw: number;
  pitch: number;
}

export interface PanZoom {
  scale: number;
  panX: number;
  panY: number;
}

/** The shape the 3-D view draws: a row (one line per frame), a grid or a cube of layers. */
export interface Shape3d {
  count: number;
  cols: number;
  rows: number;
  layers: number;
  /** More than one row, or a cube. */
  grid: boolean;
  cube: boolean;
}

/**
 * Layers are used only when they and the columns divide the frame count; the columns
 * only when cols × layers divides it. Otherwise every frame lies in one row.
 */
export function shape3d(count: number, cols: number, layers = 1): Shape3d {
  const n = Math.max(0, Math.floor(count));
  const c = Number.isInteger(cols) && cols >= 1 ? cols : n;
  let l = Number.isInteger(layers) && layers >= 1 ? layers : 1;
  if (n === 0 || n % (c * l) !== 0) l = 1;
  const useCols = n > 0 && n % (c * l) === 0 ? c : n;
  const rows = n > 0 ? n / useCols / l : 0;
  const cube = l > 1;
  if (n > 0 && rows === 1 && !cube) return { count: n, cols: n, rows: 1, layers: 1, grid: false, cube: false };
  return { count: n, cols: useCols, rows, layers: l, grid: rows > 1 || cube, cube };
}

/** Fixed sizes of the scene, in the view's own units (x runs from −1 to 1). */
export interface SceneMetrics {
  /** Half the height of a line at full level. */
  waveHeight: number;
  /** Depth over which the lines or rows are spread. */
  depth: number;
}

export const cubeHeight = 1.5;

export function sceneMetrics(shape: Shape3d): SceneMetrics {
  const waveHeight = shape.cube ? 0.48 / shape.layers : shape.grid ? 0.36 * 0.6 : 0.36;
  return { waveHeight, depth: shape.grid ? 1.9 : 1.35 };
}

/** Height of layer l's zero line. */
export function layerHeight(l: number, layers: number): number {
  return layers > 1 ? (l / (layers - 1) - 0.5) * cubeHeight : 0;
}

/** Depth position of frame i of a row of n (0 for one frame). */
export function rowZ(i: number, n: number, depth: number): number {
  return n > 1 ? (i / (n - 1) - 0.5) * depth : 0;
}

/** Depth position of row r of a grid (row 0 at the back; 0 for one row). */
export function gridRowZ(r: number, rows: number, depth: number): number {
  return rows > 1 ? (0.5 - r / (rows - 1)) * depth : 0;
}

/** The x span of column c, leaving 0.18 of a cell between columns. */
export function columnSpan(c: number, cols: number): [number, number] {
  return [-1 + ((c + 0.09) * 2) / cols, -1 + ((c + 0.91) * 2) / cols];
}

/** Steps of one frame's line. */
export function lineSteps(shape: Shape3d): number {
  if (!shape.grid) return 320;
  return Math.max(24, Math.floor((shape.cube ? 360 : 480) / shape.cols));
}

/** Rotates (x, y, z) by yaw and pitch: screen x, screen y (up) and depth (larger is farther). */
export function rotate(x: number, y: number, z: number, angle: ViewAngle): [number, number, number] {
  const ca = Math.cos(angle.yaw);
  const sa = Math.sin(angle.yaw);
  const cp = Math.cos(angle.pitch);
  const sp = Math.sin(angle.pitch);
  const u = -x * sa + z * ca;
  return [x * ca + z * sa, y * cp + u * sp, u * cp - y * sp];
}

/** Maps scene points to canvas pixels (y down) for one angle and canvas size. */
export class Projection {
  readonly ca: number;
  readonly sa: number;
  readonly cp: number;
  readonly sp: number;

  constructor(
    readonly angle: ViewAngle,
    /** Pixels per scene unit. */
    readonly scale: number,
    /** Canvas position of the scene's screen origin. */
    readonly ox: number,
    readonly oy: number,
  ) {
    this.ca = Math.cos(angle.yaw);
    this.sa = Math.sin(angle.yaw);
    this.cp = Math.cos(angle.pitch);
    this.sp = Math.sin(angle.pitch);
  }

  px(x: number, y: number, z: number): number {
    return this.ox + (x * this.ca + z * this.sa) * this.scale;
  }

  py(x: number, y: number, z: number): number {
    const u = -x * this.sa + z * this.ca;
    return this.oy - (y * this.cp + u * this.sp) * this.scale;
  }

  depth(x: number, y: number, z: number): number {
    const u = -x * this.sa + z * this.ca;
    return u * this.cp - y * this.sp;
  }

  point(x: number, y: number, z: number): [number, number] {
    return [this.px(x, y, z), this.py(x, y, z)];
  }
}

/** The box that is fitted into the canvas: the lines with room for their labels. */
export function fitBox(shape: Shape3d, metrics: SceneMetrics): { x: [number, number]; y: [number, number]; z: [number, number] } {
  const { waveHeight: h, depth: a } = metrics;
  const y: [number, number] = shape.cube ? [layerHeight(0, shape.layers) - h, layerHeight(shape.layers - 1, shape.layers) + h] : [-h, h];
  return shape.grid
    ? { x: [-1.24, 1.14], y, z: [-a / 2 - 0.22 * a, a / 2] }
    : { x: [-1.18, 1], y, z: [-a / 2 - 0.06 * a, a / 2 + 0.16 * a] };
}

/**
 * Fits the box's projected corners into the canvas with an 8 px margin, centred;
 * `panZoom` (views with the navigator) then zooms about the canvas centre and shifts.
 */
export function fitProjection(shape: Shape3d, angle: ViewAngle, width: number, height: number, panZoom: PanZoom | null = null): Projection {
  const box = fitBox(shape, sceneMetrics(shape));
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (const x of box.x)
    for (const y of box.y)
      for (const z of box.z) {
        const [sx, sy] = rotate(x, y, z, angle);
        minX = Math.min(minX, sx);
        maxX = Math.max(maxX, sx);
        minY = Math.min(minY, sy);
        maxY = Math.max(maxY, sy);
      }
  const spanX = Math.max(maxX - minX, 1e-9);
  const spanY = Math.max(maxY - minY, 1e-9);
  let scale = Math.max(0, Math.min((width - 16) / spanX, (height - 16) / spanY));
  let ox = width / 2 - ((minX + maxX) / 2) * scale;
  let oy = height / 2 + ((minY + maxY) / 2) * scale;
  if (panZoom !== null) {
    scale *= panZoom.scale;
    ox = width / 2 + (ox - width / 2) * panZoom.scale + panZoom.panX;
    oy = height / 2 + (oy - height / 2) * panZoom.scale + panZoom.panY;
  }
  return new Projection(angle, scale, ox, oy);
}
