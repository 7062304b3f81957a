// Keeps the 3-D view's labels from being drawn over one another. Pure.

/** A label as the 3-D scene draws it: text at (x, y), y being the middle of the text. */
export interface SpacedLabel {
  text: string;
  x: number;
  y: number;
  font: string;
  align: CanvasTextAlign;
  /** What the label is (one of `labelRank`): it decides when the label is placed and whether it gives way or moves aside. */
  rank: number;
}

/** The kinds of label, by when they are placed and what they do where they meet a label placed before them. */
export const labelRank = {
  /** Any other number: placed after the ends, left out where it meets a placed label. */
  other: 0,
  /** An axis letter: placed last, moving aside. */
  axis: 1,
  /** The selected frame's number: placed first. */
  selected: 2,
  /** The first or last frame's number: placed after the selected one's, moving aside, so that both ends show. */
  end: 3,
} as const;

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Room kept between two labels, in pixels. */
const labelGap = 2;
/** How far an axis letter or an end moves aside at most, and in what steps. */
const maxShift = 48;
const shiftStep = 2;

/** The label's font size in pixels (from a canvas font such as "bold 11px sans-serif"). */
export function fontSize(font: string): number {
  const m = /(\d+(?:\.\d+)?)px/.exec(font);
  return m ? Number(m[1]) : 10;
}

/**
 * The box a label covers: its width as measured, or estimated from its font at
 * 0.62 em per character (the monospace numbers; an axis letter is one bold
 * character), and one em high, centred on y.
 */
export function labelBox(label: Pick<SpacedLabel, 'text' | 'x' | 'y' | 'font' | 'align'>, measured?: number): Box {
  const size = fontSize(label.font);
  const width = measured ?? label.text.length * size * 0.62;
  const left =
    label.align === 'center' ? label.x - width / 2 : label.align === 'right' || label.align === 'end' ? label.x - width : label.x;
  return { left, top: label.y - size / 2, right: left + width, bottom: label.y + size / 2 };
}

const overlap = (a: Box, b: Box) =>
  a.left < b.right + labelGap && b.left < a.right + labelGap && a.top < b.bottom + labelGap && b.top < a.bottom + labelGap;

/** The order labels are placed in, by rank: the selected frame's, the ends, the others, the axis letters. */
const placing: readonly number[] = [labelRank.selected, labelRank.end, labelRank.other, labelRank.axis];

/** The labels that move aside from a label they meet, rather than being left out. */
const moving: readonly number[] = [labelRank.end, labelRank.axis];

/**
 * The labels with none drawn over another. The selected frame's numbers are
 * placed first, then the first and last frame's, then the others in their order
 * (one that meets a placed label is left out), then the axis letters. An end or
 * an axis letter that meets a placed label moves away from it until it is clear
 * (at most 48 px). The labels keep their order.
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
    if (other !== undefined && moving.includes(label.rank)) {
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
