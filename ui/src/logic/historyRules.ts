import type { HistoryEntry } from '../adapter/types';
import { stripScheme } from './url';

/** How many entries the history section asks for at once. */
export const HISTORY_PAGE_SIZE = 1000;
export const HISTORY_HEADING_HEIGHT = 28;
export const HISTORY_ENTRY_HEIGHT = 44;

export type HistoryRow =
  { kind: 'day'; key: string; label: string } | { kind: 'entry'; key: string; entry: HistoryEntry };

/** Entries whose method, URL, name and status, joined by spaces, contain the filter text. */
export function filterHistory(entries: readonly HistoryEntry[], filter: string): HistoryEntry[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return entries.slice();
  return entries.filter((e) =>
    [e.method, e.url, e.name ?? '', e.status ?? ''].join(' ').toLowerCase().includes(needle),
  );
}

/** The list's rows: a day heading before each entry whose day differs from the one above. */
export function historyRows(
  entries: readonly HistoryEntry[],
  dayOf: (ms: number) => string,
): HistoryRow[] {
  const rows: HistoryRow[] = [];
  let last: string | null = null;
  for (const entry of entries) {
    const label = dayOf(entry.createdAt);
    if (label !== last) {
      rows.push({ kind: 'day', key: `day:${entry.id}`, label });
      last = label;
    }
    rows.push({ kind: 'entry', key: `entry:${entry.id}`, entry });
  }
  return rows;
}

export function rowHeight(row: HistoryRow | undefined): number {
  return row?.kind === 'day' ? HISTORY_HEADING_HEIGHT : HISTORY_ENTRY_HEIGHT;
}

/** The first line of a row: the entry's name, else its URL without the scheme. */
export function entryTitle(entry: Pick<HistoryEntry, 'name' | 'url'>): string {
  return entry.name ? entry.name : stripScheme(entry.url);
}
