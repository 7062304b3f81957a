import { describe, expect, it } from 'vitest';
import { centreNeed, sheetHeight, tablePanelHeight, type PanelRoom } from '$lib/shell/spaceShare';

const table: PanelRoom = { chrome: 145, least: 130 };
const pencil: PanelRoom = { chrome: 100, least: 120 };
const harmonics: PanelRoom = { chrome: 145, least: 220 };

describe('sharing the centre between the table and the frame editor', () => {
  it('follows the stored share while both panels keep what they need', () => {
    expect(tablePanelHeight(800, 0.5, table, pencil)).toBe(400);
    expect(tablePanelHeight(800, 0.6, table, pencil)).toBe(480);
  });

  it.each([
    // total, share, editor, table height
    [700, 0.5, harmonics, 700 - 365],
    [594, 0.15, pencil, 275],
    [594, 0.85, pencil, 594 - 220],
    [1000, 0.15, harmonics, 275],
  ])('keeps each panel’s least room: %i px at share %f', (total, share, editor, expected) => {
    expect(tablePanelHeight(total, share, table, editor)).toBe(expected);
  });

  it('divides a total too small for both in proportion to what each needs', () => {
    const h = tablePanelHeight(500, 0.5, table, harmonics);
    expect(h).toBeCloseTo((500 * 275) / (275 + 365), 9);
    expect(tablePanelHeight(0, 0.5, table, harmonics)).toBe(0);
  });
});

describe('the portrait sheet', () => {
  it('takes its share of the page unless the centre would get less than it needs', () => {
    const need = centreNeed(26, table, pencil);
    expect(need).toBe(26 + 275 + 220);
    expect(sheetHeight(1400, 0.38, 100, need)).toBeCloseTo(0.38 * 1400, 9);
    expect(sheetHeight(900, 0.38, 48 + 76, need)).toBe(900 - 48 - 76 - need);
  });

  it('is never lower than 200 px', () => {
    expect(sheetHeight(700, 0.38, 100, centreNeed(26, table, harmonics))).toBe(200);
    expect(centreNeed(16, null, pencil)).toBe(16 + 220);
  });
});
