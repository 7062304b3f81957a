// The orbit navigator: a ball with a dot at each end of each axis, projected with the
// view angle, each dot a button that turns the view to face along its axis. Pure.
import { rotate, type ViewAngle } from './projection';
import { viewPreset, type ViewPresetName } from './angles';

export const ballSize = 84;
export const ballRadius = 40;
const centre = 42;
const reach = 30;

export const navigatorTitle = 'Drag to orbit (Shift = fine) · click an axis to face it · click the center to reset';

export type AxisColourKey = 'x' | 'y' | 'z' | 'other';

interface Axis {
  letter: string;
  name: string;
  /** The axis's direction in the scene. */
  dir: [number, number, number];
  colour: AxisColourKey;
}

/**
 * The axes: on grids X = columns (right), Y = rows (toward the front) and Z = layers
 * (up) in a cube, else L = level (up); on rows X = frames (toward the back),
 * φ = phase (right) and L = level (up).
 */
export function navigatorAxes(grid: boolean, cube: boolean): Axis[] {
  if (grid || cube) {
    return [
      { letter: 'X', name: 'columns', dir: [1, 0, 0], colour: 'x' },
      { letter: 'Y', name: 'rows', dir: [0, 0, -1], colour: 'y' },
      cube ? { letter: 'Z', name: 'layers', dir: [0, 1, 0], colour: 'z' } : { letter: 'L', name: 'level', dir: [0, 1, 0], colour: 'other' },
    ];
  }
  return [
    { letter: 'X', name: 'frames', dir: [0, 0, 1], colour: 'x' },
    { letter: 'φ', name: 'phase', dir: [1, 0, 0], colour: 'other' },
    { letter: 'L', name: 'level', dir: [0, 1, 0], colour: 'other' },
  ];
}

/** The named view that looks along a scene direction: +x right, −x left, +y top, −y bottom, +z back, −z front. */
function presetFacing(dir: [number, number, number]): ViewPresetName {
  const [x, y, z] = dir;
  if (x > 0) return 'right';
  if (x < 0) return 'left';
  if (y > 0) return 'top';
  if (y < 0) return 'bottom';
  return z > 0 ? 'back' : 'front';
}

export interface NavigatorDot {
  letter: string;
  positive: boolean;
  x: number;
  y: number;
  radius: number;
  depth: number;
  /** Behind the ball: drawn fainter. */
  behind: boolean;
  colour: AxisColourKey;
  preset: ViewPresetName;
  label: string;
}

/** Every axis's two dots, back to front. */
export function navigatorDots(angle: ViewAngle, grid: boolean, cube: boolean): NavigatorDot[] {
  const dots: NavigatorDot[] = [];
  for (const axis of navigatorAxes(grid, cube)) {
    const [sx, sy, depth] = rotate(axis.dir[0], axis.dir[1], axis.dir[2], angle);
    for (const positive of [true, false]) {
      const sign = positive ? 1 : -1;
      const dir = axis.dir.map((v) => v * sign) as [number, number, number];
      const preset = presetFacing(dir);
      dots.push({
        letter: axis.letter,
        positive,
        x: centre + sign * reach * sx,
        y: centre - sign * reach * sy,
        radius: positive ? 8 : 6.5,
        depth: sign * depth,
        behind: sign * depth > 1e-9,
        colour: axis.colour,
        preset,
        label: `${viewPreset(preset).label} (${positive ? '+' : '−'}${axis.letter}: ${axis.name})`,
      });
    }
  }
  return dots.sort((a, b) => b.depth - a.depth);
}
