// Keeps the 3-D view's labels from being drawn over one another. Pure.

/** A label as the 3-D scene draws it: text at (x, y), y being the baseline. */
export interface SpacedLabel {
  text: string;
  x: number;
  y: number;
  font: string;
  align: CanvasTextAlign;
  /** 2: the selected frame's, placed first; 0: any other, left out where it meets a placed one; 1: an axis letter, placed last, moving aside. */
  rank: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Room kept between two labels, in pixels. */
const labelGap = 2;
/** How far an axis letter moves aside at most, and in what steps. */
const maxShift = 48;
const shiftStep = 2;

/** The label's font size in pixels (from a canvas font such as "bold 11px sans-serif"). */
function fontSize(font: string): number {
  const m = /(\d+(?:\.\d+)?)px/.exec(font);
  return m ? Number(m[1]) : 10;
}

/**
 * The box a label covers, estimated from its font: 0.62 em per character (the
 * monospace numbers; an axis letter is one bold character), from 0.8 em above
 * the baseline to 0.2 em below it.
 */
export function labelBox(label: Pick<SpacedLabel, 'text' | 'x' | 'y' | 'font' | 'align'>): Box {
  const size = fontSize(label.font);
  const width = label.text.length * size * 0.62;
  const left =
    label.align === 'center' ? label.x - width / 2 : label.align === 'right' || label.align === 'end' ? label.x - width : label.x;
  return { left, top: label.y - size * 0.8, right: left + width, bottom: label.y + size * 0.2 };
}

const overlap = (a: Box, b: Box) =>
  a.left < b.right + labelGap && b.left < a.right + labelGap && a.top < b.bottom + labelGap && b.top < a.bottom + labelGap;

/** The order labels are placed in, by rank: the selected frame's, the others, the axis letters. */
const placing = [2, 0, 1];

/**
 * The labels with none drawn over another. The selected frame's numbers are
 * placed first, then the others in their order (one that meets a placed label
 * is left out), then the axis letters, each moving away from a label it meets
 * until it is clear (at most 48 px). The labels keep their order.
 */
export function spaceLabels<L extends SpacedLabel>(labels: readonly L[]): L[] {
  const step = (rank: number) => (placing.includes(rank) ? placing.indexOf(rank) : placing.length);
  const order = labels.map((_, i) => i).sort((a, b) => step(labels[a].rank) - step(labels[b].rank) || a - b);
  const placed: { index: number; label: L; box: Box }[] = [];
  const hit = (box: Box) => placed.find((p) => overlap(p.box, box));
  for (const i of order) {
    let label = labels[i];
    let box = labelBox(label);
    let other = hit(box);
    if (other !== undefined && label.rank === 1) {
      // Away from the centre of the label it meets (to the right when they share one).
      const cx = (box.left + box.right) / 2 - (other.box.left + other.box.right) / 2;
      const cy = (box.top + box.bottom) / 2 - (other.box.top + other.box.bottom) / 2;
      const length = Math.hypot(cx, cy);
      const [dx, dy] = length > 1e-6 ? [cx / length, cy / length] : [1, 0];
      for (let shift = shiftStep; other !== undefined && shift <= maxShift; shift += shiftStep) {
        label = { ...labels[i], x: labels[i].x + dx * shift, y: labels[i].y + dy * shift };
        box = labelBox(label);
        other = hit(box);
      }
    }
    if (other === undefined) placed.push({ index: i, label, box });
  }
  return placed.sort((a, b) => a.index - b.index).map((p) => p.label);
}
