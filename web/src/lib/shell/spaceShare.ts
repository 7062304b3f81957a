// How the centre's height is shared between the table panel and the frame
// editor panel, and how tall the portrait sheet is, so that each keeps room to
// work in at every window size. Pure.

/** What a panel needs: its fixed parts (head, bars, strip, padding) and the least room for its view. */
export interface PanelRoom {
  chrome: number;
  least: number;
}

/** The least height of the table's view (3-D, grid or cube): room for the navigator and a readable drawing. */
export const leastViewHeight = 120;
/** The least height of the frame editor. */
export const leastEditorHeight = 120;
/** The least height of the frame preview and the harmonics bars together. */
export const leastHarmonicsHeight = 200;
/** The portrait sheet is never lower than this. */
export const leastSheetHeight = 200;

const need = (room: PanelRoom) => room.chrome + room.least;

/**
 * The table panel's height when the two panels share `total` px: the stored
 * share of it, kept between what each panel needs. When the total cannot give
 * both what they need, each gets a part in proportion to its need.
 */
export function tablePanelHeight(total: number, share: number, table: PanelRoom, editor: PanelRoom): number {
  if (total <= 0) return 0;
  const tableNeed = need(table);
  const editorNeed = need(editor);
  if (tableNeed + editorNeed >= total) return (total * tableNeed) / Math.max(1, tableNeed + editorNeed);
  return Math.min(total - editorNeed, Math.max(tableNeed, share * total));
}

/**
 * The portrait sheet's height: its share of the page, but never lower than
 * 200 px and, above that, never so high that the centre gets less than it
 * needs (`others`: the top bar and the footer).
 */
export function sheetHeight(page: number, share: number, others: number, centreNeed: number): number {
  return Math.max(leastSheetHeight, Math.min(share * page, page - others - centreNeed));
}

/** What the centre needs: its padding and splitter, and each open panel's need. */
export function centreNeed(padding: number, table: PanelRoom | null, editor: PanelRoom | null): number {
  return padding + (table === null ? 0 : need(table)) + (editor === null ? 0 : need(editor));
}
