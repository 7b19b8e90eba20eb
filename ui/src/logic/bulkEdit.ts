/** A row a table edits in bulk: key-value or variable rows, with whatever else they carry. */
export interface BulkRow {
  key: string;
  value: string;
  enabled: boolean;
  [extra: string]: unknown;
}

/** One line per row with a key or a value: key:value, prefixed with // when disabled. */
export function formatBulk(rows: readonly BulkRow[]): string {
  return rows
    .filter((r) => r.key || r.value)
    .map((r) => `${r.enabled === false ? '//' : ''}${r.key}:${r.value}`)
    .join('\n');
}

/**
 * Rows from bulk text. Each parsed row keeps the other fields (description, secret) of the old
 * row with the same key, else of the old row at the same position.
 */
export function parseBulk<R extends BulkRow>(
  text: string,
  old: readonly R[],
  makeRow: (key: string, value: string, enabled: boolean) => R = (key, value, enabled) =>
    ({ key, value, enabled }) as R,
): R[] {
  const out: R[] = [];
  for (const line of text.split(/\r?\n/)) {
    if (line.trim() === '') continue;
    let rest = line;
    let enabled = true;
    const lead = line.trimStart();
    if (lead.startsWith('//')) {
      enabled = false;
      rest = lead.slice(2);
    }
    const colon = rest.indexOf(':');
    const key = (colon < 0 ? rest : rest.slice(0, colon)).trim();
    const value = colon < 0 ? '' : rest.slice(colon + 1).trim();
    const previous = old.find((r) => r.key === key) ?? old[out.length];
    const extras: Record<string, unknown> = {};
    if (previous) {
      for (const [k, v] of Object.entries(previous)) {
        if (k !== 'key' && k !== 'value' && k !== 'enabled') extras[k] = v;
      }
    }
    out.push({ ...makeRow(key, value, enabled), ...extras });
  }
  return out;
}
