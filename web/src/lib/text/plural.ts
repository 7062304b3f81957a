// Counts in the page's texts: one of a thing is singular ("1 frame"), any other
// count plural ("0 frames", "64 frames"). Every count the page shows goes through here.

/** The word for `count`: `one` for exactly 1, else `many` (`one` with an "s" unless given). */
export function noun(count: number, one: string, many = `${one}s`): string {
  return count === 1 ? one : many;
}

/** The count and its word: "1 frame", "8 files". `shown` replaces the digits (e.g. with digit grouping). */
export function plural(count: number, one: string, many?: string, shown: string = String(count)): string {
  return `${shown} ${noun(count, one, many)}`;
}
