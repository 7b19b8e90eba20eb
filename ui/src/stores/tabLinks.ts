import type { TabsState } from './tabs';

// Every way the sidebar and the palette reach the request tabs, in one place: the tabs store
// is being built alongside, and these are the calls it will answer.

/** Opens a saved request: a preview tab unless `preview` is false. */
export function openRequest(itemId: string, preview = true): void {
  void itemId;
  void preview;
}

/** Opens a folder in its (permanent) folder tab. */
export function openFolder(itemId: string): void {
  void itemId;
}

/** Opens a collection in its tab, optionally on one panel such as "variables". */
export function openCollection(collectionId: string, panel?: string): void {
  void collectionId;
  void panel;
}

/** A new, unsaved request tab. */
export function newRequestTab(): void {}

/** Tabs follow a rename made in the tree. */
export function tabsRenamed(kind: 'collection' | 'item', id: string, name: string): void {
  void kind;
  void id;
  void name;
}

/** Tabs of deleted items (and of a deleted collection) close or detach. */
export function tabsRemoved(itemIds: string[], collectionId?: string): void {
  void itemIds;
  void collectionId;
}

/** Tabs of moved items take their new place. */
export function tabsMoved(): void {}

/** The tree node the active tab shows: a request's or folder's item id, or a collection id. */
export function activeNodeOf(state: TabsState): string | null {
  void state;
  return null;
}

/** Saved requests open in tabs, in tab order. */
export function openRequestIdsOf(state: TabsState): string[] {
  void state;
  return [];
}

/** Copies a saved request as a cURL command. */
export async function copySavedAsCurl(itemId: string): Promise<void> {
  void itemId;
}

/** The "Undefined variables…" check of a collection; answered by the environments work. */
export function checkUndefinedVariables(collectionId: string): void {
  void collectionId;
}
