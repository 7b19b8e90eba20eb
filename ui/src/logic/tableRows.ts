/** Rows a table edits: a key, a value and a switch, plus whatever else the kind of row carries. */
export interface TableRow {
  key: string;
  value: string;
  enabled: boolean;
}

/**
 * The rows after the first edit typed into the ghost row: a new row made by `makeRow` from an
 * empty enabled row plus that edit, appended.
 */
export function appendFromGhost<R extends TableRow>(
  rows: readonly R[],
  edit: Partial<R>,
  makeRow: (base: TableRow & Partial<R>) => R = (base) => base as R,
): R[] {
  return [...rows, makeRow({ key: '', value: '', enabled: true, ...edit })];
}

/** The rows with row `index` replaced by itself plus `patch`. */
export function patchRow<R>(rows: readonly R[], index: number, patch: Partial<R>): R[] {
  return rows.map((r, i) => (i === index ? { ...r, ...patch } : r));
}

export function removeRow<R>(rows: readonly R[], index: number): R[] {
  return rows.filter((_, i) => i !== index);
}

/** The last segment of a path, as a file chip shows it; either separator counts. */
export function fileName(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const at = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  return at < 0 ? trimmed : trimmed.slice(at + 1) || path;
}
