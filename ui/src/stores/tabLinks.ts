import { checkCollectionVariables } from './environmentOps';
import type { TabsState } from './tabs';

// What the sidebar and the palette use of the request tabs, gathered in one place.

export {
  copyRequestAsCurl as copySavedAsCurl,
  moved as tabsMoved,
  newRequestTab,
  openCollection,
  openFolder,
  openRequest,
  removed as tabsRemoved,
  renamed as tabsRenamed,
} from './tabActions';

/** The tree node the active tab shows: a request's or folder's item id, or a collection id. */
export function activeNodeOf(state: TabsState): string | null {
  const tab = state.tabs.find((x) => x.id === state.activeId);
  if (!tab) return null;
  if (tab.kind === 'request' || tab.kind === 'folder') return tab.itemId;
  if (tab.kind === 'collection') return tab.collectionId;
  return null;
}

/** Saved requests open in tabs, in tab order. */
export function openRequestIdsOf(state: TabsState): string[] {
  const ids: string[] = [];
  for (const tab of state.tabs) if (tab.kind === 'request' && tab.itemId) ids.push(tab.itemId);
  return ids;
}

/** The "Undefined variables…" check of a collection. */
export function checkUndefinedVariables(collectionId: string): void {
  void checkCollectionVariables(collectionId);
}
