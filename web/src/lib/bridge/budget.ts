// The plug-in's size budget as the page knows it (a test checks it against
// the native core's): the largest table the plug-in takes, and what the page
// says instead of sending a larger one.

/** The most samples one table of the plug-in holds (2^23: 4096 frames of 2048). */
export const maxTableSamples = 8_388_608;

/** The plug-in's own words for a table over the budget. */
export const tableTooLarge = 'That table is too large: a table holds at most 8,388,608 samples.';

/** True when a table of this many samples fits the plug-in's budget. */
export function fitsTableBudget(samples: number): boolean {
  return samples <= maxTableSamples;
}
