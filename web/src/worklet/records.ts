// Checks of the plain values that messages carry.

/** An object that is not an array (a message or a record in one). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
