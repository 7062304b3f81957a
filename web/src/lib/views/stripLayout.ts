// Geometry of the frame strip: tiles, the part near view, and span chips. Pure.

export const tileWidth = 88;
export const tileGap = 3;
export const tilePitch = tileWidth + tileGap;
export const stripPad = 6;

/** The strip's height, its top border included. */
export const stripHeight = 82;
const stripBorder = 1;
/** The thickness of the page's scrollbars (base.css); the strip keeps room for one under the chips. */
export const scrollbarSize = 10;
export const tileTop = 4;
export const tileHeight = 46;
/** The frame number's line at the top of a tile, above the thumbnail. */
const tileHead = 14;
/** The thumbnail's CSS size: the tile less its borders, number line and margins. */
export const thumbSize = { width: tileWidth - 6, height: tileHeight - 2 - tileHead - 2 };
export const thumbTop = tileHead;
export const chipHeight = 17;
export const chipTop = tileTop + tileHeight + 3;

/** The room left under the chips, where the horizontal scrollbar goes. */
export function roomUnderChips(): number {
  return stripHeight - stripBorder - (chipTop + chipHeight);
}
/** Thumbnails draw while within this distance of the visible part. */
export const nearView = 200;

export function tileLeft(i: number): number {
  return stripPad + i * tilePitch;
}

/** Width of the strip's content for `count` tiles. */
export function stripWidth(count: number): number {
  return count > 0 ? tileLeft(count) - tileGap + stripPad : 0;
}

/** First and last tile index (inclusive) within `margin` px of the view scrollLeft … scrollLeft + width; last < first when none. */
export function tilesNear(count: number, scrollLeft: number, width: number, margin = nearView): [number, number] {
  if (count <= 0) return [0, -1];
  const first = Math.max(0, Math.floor((scrollLeft - margin - stripPad - tileWidth) / tilePitch) + 1);
  const last = Math.min(count - 1, Math.floor((scrollLeft + width + margin - stripPad) / tilePitch));
  return [first, last];
}

/** A chip under the tiles between keyframes a and b: from the first frame between to the last. */
export function chipBox(a: number, b: number): { left: number; width: number } {
  return { left: stripPad + (a + 1) * tilePitch, width: (b - a - 1) * tilePitch - tileGap };
}

/** The scroll position that brings tile i into view at the nearest edge (unchanged when it is in view). */
export function scrollToTile(i: number, scrollLeft: number, width: number): number {
  const left = tileLeft(i);
  const right = left + tileWidth;
  if (left < scrollLeft) return Math.max(0, left - stripPad);
  if (right > scrollLeft + width) return right + stripPad - width;
  return scrollLeft;
}
