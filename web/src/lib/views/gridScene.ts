// The grid view as a plain scene: cells with their colours, keyframe marks, line
// strips and the audition crosshair. Pure: the component paints it.
import { cellRect, crosshairPoint, gridLayout, keyDiamond, type GridLayout, type Rect } from './gridLayout';
import { keptWavePeak } from './peaks';

export interface GridPalette {
  panel2: string;
  accent: string;
  /** "r, g, b" triples for the alpha variants. */
  accentRgb: string;
  accent2: string;
  accent2Rgb: string;
  textDim: string;
  textFaint: string;
  bg: string;
  axisX: string;
  axisY: string;
}

export interface GridSceneInput {
  frames: readonly ArrayLike<number>[];
  cols: number;
  rows: number;
  selected: number;
  keys: readonly boolean[];
  multi: ReadonlySet<number>;
  position: { x: number; y: number } | null;
  scanning: boolean;
  strips: boolean;
  width: number;
  height: number;
  palette: GridPalette;
}

export interface GridCell {
  index: number;
  rect: Rect;
  fill: string;
  /** The wave: left edge, zero line, width and scale for `drawWave`. */
  wave: { x: number; y: number; width: number; scale: number };
  stroke: string;
  lineWidth: number;
  outline: string | null;
  key: { cx: number; cy: number; size: number; outline: string | null } | null;
}

export interface GridLabel {
  text: string;
  x: number;
  y: number;
  colour: string;
  font: string;
  band: Rect | null;
}

export interface GridScene {
  layout: GridLayout;
  cells: GridCell[];
  labels: GridLabel[];
  crosshair: { x: number; y: number; colour: string; ring: string } | null;
  keyColour: string;
  bandColour: string;
}

const numberFont = '10px ui-monospace, monospace';
const axisFont = 'bold 9px system-ui, sans-serif';

const rgba = (triple: string, alpha: number) => `rgba(${triple}, ${alpha})`;

export function buildGridScene(input: GridSceneInput): GridScene {
  const { frames, palette: p } = input;
  const layout = gridLayout(input.width, input.height, input.cols, input.rows, input.strips);
  const scene: GridScene = {
    layout,
    cells: [],
    labels: [],
    crosshair: null,
    keyColour: p.accent2,
    bandColour: rgba(p.accentRgb, 0.18),
  };
  const count = Math.min(frames.length, layout.cols * layout.rows);
  if (frames.length === 0) return scene;
  const chosen = (i: number) => i === input.selected || input.multi.has(i);

  for (let i = 0; i < count; i++) {
    const col = i % layout.cols;
    const row = Math.floor(i / layout.cols);
    const rect = cellRect(layout, col, row);
    const isSel = i === input.selected;
    const isKey = input.keys[i] === true;
    const diamond = isKey ? keyDiamond(rect) : null;
    scene.cells.push({
      index: i,
      rect,
      fill: input.multi.has(i) && !isSel ? rgba(p.accentRgb, 0.12) : p.panel2,
      wave: { x: rect.x + 2, y: rect.y + rect.h / 2, width: rect.w - 4, scale: (rect.h / 2 - 3) / keptWavePeak(frames[i]) },
      stroke: isSel ? p.accent : p.textDim,
      lineWidth: isSel ? 1.75 : 1,
      outline: isSel ? p.accent : null,
      key: diamond === null ? null : { ...diamond, outline: isSel ? null : rgba(p.accent2Rgb, 0.45) },
    });
  }

  if (input.strips) {
    scene.labels.push({ text: 'X', x: 12, y: 6.5, colour: p.axisX, font: axisFont, band: null });
    scene.labels.push({ text: 'Y', x: 5, y: 11, colour: p.axisY, font: axisFont, band: null });
    for (let c = 0; c < layout.cols; c++) {
      const rect = cellRect(layout, c, 0);
      let all = true;
      for (let r = 0; r < layout.rows && all; r++) all = chosen(r * layout.cols + c);
      scene.labels.push({
        text: String(c + 1),
        x: rect.x + rect.w / 2,
        y: layout.top / 2 + 1,
        colour: all ? p.accent : p.textFaint,
        font: numberFont,
        band: all ? { x: rect.x, y: 0, w: rect.w, h: layout.top } : null,
      });
    }
    for (let r = 0; r < layout.rows; r++) {
      const rect = cellRect(layout, 0, r);
      let all = true;
      for (let c = 0; c < layout.cols && all; c++) all = chosen(r * layout.cols + c);
      scene.labels.push({
        text: String(r + 1),
        x: layout.left / 2 + 1,
        y: rect.y + rect.h / 2,
        colour: all ? p.accent : p.textFaint,
        font: numberFont,
        band: all ? { x: 0, y: rect.y, w: layout.left, h: rect.h } : null,
      });
    }
  }

  if (input.position !== null && Number.isFinite(input.position.x) && Number.isFinite(input.position.y)) {
    const pt = crosshairPoint(layout, input.position);
    scene.crosshair = { ...pt, colour: input.scanning ? p.accent2 : rgba(p.accent2Rgb, 0.6), ring: p.bg };
  }
  return scene;
}
