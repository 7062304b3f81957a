import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import {
  chipBox,
  chipHeight,
  chipTop,
  roomUnderChips,
  scrollbarSize,
  thumbSize,
  thumbTop,
  tileHeight,
  tileTop,
} from '$lib/views/stripLayout';

describe('frame strip geometry', () => {
  it('keeps the chips clear of the tiles above and of the scrollbar below', () => {
    expect(chipTop).toBeGreaterThanOrEqual(tileTop + tileHeight);
    expect(roomUnderChips()).toBeGreaterThanOrEqual(scrollbarSize);
    expect(thumbTop + thumbSize.height).toBeLessThanOrEqual(tileHeight - 2);
    expect(chipHeight).toBeGreaterThanOrEqual(15);
  });

  it('sizes the page’s scrollbars as the strip expects', () => {
    const css = readFileSync(new URL('../../src/styles/base.css', import.meta.url), 'utf8');
    const rule = /::-webkit-scrollbar \{\s*width: (\d+)px;\s*height: (\d+)px;/.exec(css);
    expect(rule?.slice(1).map(Number)).toEqual([scrollbarSize, scrollbarSize]);
  });

  it('runs a chip from the first frame between two keyframes to the last', () => {
    expect(chipBox(0, 4)).toEqual({ left: 6 + 91, width: 3 * 91 - 3 });
  });
});
