// PLACEHOLDER for saving the current table into the library. The library
// engineer replaces this file.

/** Saves the table; answers the text for the toast (empty: nothing to say). */
export async function saveTable(): Promise<string> {
  return '';
}
