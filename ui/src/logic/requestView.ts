// Rules of the request view that need no DOM: which panel shows first, the badges of the panel
// tabs, the custom method text and the "Save request" dialog's list of places.

import { inheritedAuth, type AuthChainEntry } from './authChain';
import { authLabel } from './authLabels';
import type { CollectionRecord, ItemSummary, KeyValue, RequestData, Scripts } from './types';

export const REQUEST_PANELS = [
  'params',
  'auth',
  'headers',
  'body',
  'scripts',
  'settings',
  'docs',
] as const;

export type RequestPanelId = (typeof REQUEST_PANELS)[number];

export const hasScripts = (scripts: Scripts | undefined): boolean =>
  !!scripts && (scripts.prerequest.trim() !== '' || scripts.test.trim() !== '');

/** The panels a request shows: Scripts only when it carries a script. */
export function visiblePanels(draft: RequestData): RequestPanelId[] {
  return REQUEST_PANELS.filter((p) => p !== 'scripts' || hasScripts(draft.scripts));
}

/** The panel shown: the chosen one when it is there, else Body for a body on a non-GET, else Params. */
export function shownPanel(draft: RequestData, chosen: string | null): RequestPanelId {
  const panels = visiblePanels(draft);
  if (chosen && (panels as string[]).includes(chosen)) return chosen as RequestPanelId;
  const method = (draft.method || 'GET').toUpperCase();
  return draft.body?.mode && draft.body.mode !== 'none' && method !== 'GET' ? 'body' : 'params';
}

/** Rows counted by the Params and Headers badges: enabled, with a key or a value. */
export function countRows(rows: readonly KeyValue[] | undefined): number {
  return (rows ?? []).filter((r) => r.enabled !== false && (r.key || r.value)).length;
}

/**
 * The Auth tab's badge as a dictionary key: "inherited" when inheriting from an ancestor that
 * sets auth, nothing for inherit without one or for no auth, else the type's label.
 */
export function authBadge(
  auth: RequestData['auth'] | undefined,
  chain: readonly AuthChainEntry[],
): string | null {
  const type = auth?.type ?? 'inherit';
  if (type === 'inherit') return inheritedAuth(chain) ? 'inherited' : null;
  if (type === 'none') return null;
  return authLabel(auth!);
}

/** A typed custom method: trimmed, upper-cased, without any whitespace. */
export function customMethod(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase();
}

/** One place in the "Save request" dialog's list. */
export interface SaveRow {
  /** The collection id for a collection row, the folder id for a folder row. */
  id: string;
  kind: 'collection' | 'folder';
  name: string;
  depth: number;
  collectionId: string;
  folderId: string | null;
}

/** Every collection followed by its folders, depth first, in order; requests are left out. */
export function saveRows(
  collectionOrder: readonly string[],
  collections: Readonly<Record<string, CollectionRecord | undefined>>,
  items: Readonly<Record<string, ItemSummary | undefined>>,
  children: Readonly<Record<string, readonly string[] | undefined>>,
): SaveRow[] {
  const rows: SaveRow[] = [];
  const walk = (key: string, collectionId: string, depth: number, seen: Set<string>) => {
    for (const id of children[key] ?? []) {
      const item = items[id];
      if (!item || item.kind !== 'folder' || seen.has(id)) continue;
      seen.add(id);
      rows.push({ id, kind: 'folder', name: item.name, depth, collectionId, folderId: id });
      walk(id, collectionId, depth + 1, seen);
    }
  };
  for (const cid of collectionOrder) {
    const c = collections[cid];
    if (!c) continue;
    rows.push({
      id: cid,
      kind: 'collection',
      name: c.name,
      depth: 0,
      collectionId: cid,
      folderId: null,
    });
    walk(`c:${cid}`, cid, 1, new Set());
  }
  return rows;
}

/** Rows whose name contains the trimmed filter, ignoring case; all rows for an empty filter. */
export function filterSaveRows(rows: readonly SaveRow[], filter: string): SaveRow[] {
  const f = filter.trim().toLowerCase();
  if (!f) return [...rows];
  return rows.filter((r) => r.name.toLowerCase().includes(f));
}

/** The name field starts empty for a request still called "Untitled request" in either language. */
export function initialSaveName(name: string, untitledHere: string): string {
  return name === 'Untitled request' || name === untitledHere ? '' : name;
}
