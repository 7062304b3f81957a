/**
 * JSON text with the keys of every object sorted (code-unit order), so that two
 * records with the same contents give the same text whatever their key order.
 * Written out by hand because a plain object always lists integer-like keys
 * ("2", "10") first and in numeric order, whatever order they were added in.
 */
export function stableJson(value: unknown): string {
  return write(value, '') as string;
}

/** One value as `JSON.stringify` writes it, or undefined where it would leave the value out. */
function write(input: unknown, key: string): string | undefined {
  let value = input;
  if (value !== null && typeof value === 'object' && typeof (value as { toJSON?: unknown }).toJSON === 'function') {
    value = (value as { toJSON(key: string): unknown }).toJSON(key);
  }
  if (value === null || typeof value !== 'object' || value instanceof Number || value instanceof String || value instanceof Boolean) {
    return JSON.stringify(value);
  }
  if (Array.isArray(value)) {
    return `[${value.map((item, i) => write(item, String(i)) ?? 'null').join(',')}]`;
  }
  const record = value as Record<string, unknown>;
  const members: string[] = [];
  for (const name of Object.keys(record).sort()) {
    const text = write(record[name], name);
    if (text !== undefined) members.push(`${JSON.stringify(name)}:${text}`);
  }
  return `{${members.join(',')}}`;
}
