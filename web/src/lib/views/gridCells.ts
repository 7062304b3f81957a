// The grid view keeps a picture of its cells and repaints only the cells whose look or
// frame changed: selecting a cell repaints two cells, not the whole grid, and an edit
// repaints the edited cells (frames never change in place, so a changed frame is a new
// array). The strips' labels and the crosshair are painted over the picture each time.
import type { GridCell, GridScene } from './gridScene';

export interface CellRepaint {
  /** The picture must be made afresh (new size, layout or cell count): every cell is painted. */
  all: boolean;
  /** The cells to paint: every cell when `all`, else those that changed. */
  cells: GridCell[];
}

/** Whether two cells look the same, their frames aside. */
function sameLook(a: GridCell, b: GridCell): boolean {
  const ka = a.key;
  const kb = b.key;
  return (
    a.rect.x === b.rect.x &&
    a.rect.y === b.rect.y &&
    a.rect.w === b.rect.w &&
    a.rect.h === b.rect.h &&
    a.wave.x === b.wave.x &&
    a.wave.y === b.wave.y &&
    a.wave.width === b.wave.width &&
    a.wave.scale === b.wave.scale &&
    a.fill === b.fill &&
    a.stroke === b.stroke &&
    a.lineWidth === b.lineWidth &&
    a.outline === b.outline &&
    (ka === null || kb === null ? ka === kb : ka.cx === kb.cx && ka.cy === kb.cy && ka.size === kb.size && ka.outline === kb.outline)
  );
}

export class KeptGridCells {
  #canvas = '';
  #cells: readonly GridCell[] = [];
  #frames: (ArrayLike<number> | undefined)[] = [];

  /** Forgets the picture: the next update repaints every cell. */
  forget(): void {
    this.#canvas = '';
  }

  /**
   * The cells to repaint for `scene`, drawn from `frames`, on a picture whose backing
   * store and transform `canvas` describes; remembers what they will look like.
   */
  update(scene: GridScene, frames: readonly ArrayLike<number>[], canvas: string): CellRepaint {
    const drawn = scene.cells.map((cell) => frames[cell.index]);
    const all = canvas !== this.#canvas || scene.cells.length !== this.#cells.length;
    const cells = all ? scene.cells : scene.cells.filter((cell, k) => drawn[k] !== this.#frames[k] || !sameLook(cell, this.#cells[k]));
    this.#canvas = canvas;
    this.#cells = scene.cells;
    this.#frames = drawn;
    return { all, cells };
  }
}
