import type { CollectionRecord, ItemSummary } from './types';

// The sidebar's tree as a flat list of rows, and the rules of dragging rows around it. Pure:
// the sidebar feeds in the workspace store's fields and gets plain values back.

export interface CollectionRow {
  type: 'collection';
  id: string;
  depth: 0;
  name: string;
  open: boolean;
  /** Requests anywhere in the collection. */
  count: number;
}

export interface FolderRow {
  type: 'folder';
  id: string;
  depth: number;
  name: string;
  open: boolean;
  collectionId: string;
  parentId: string | null;
  empty: boolean;
}

export interface RequestRow {
  type: 'request';
  id: string;
  depth: number;
  name: string;
  method: string;
  collectionId: string;
  parentId: string | null;
}

export type TreeRow = CollectionRow | FolderRow | RequestRow;

export interface TreeSource {
  collectionOrder: readonly string[];
  collections: Readonly<Record<string, CollectionRecord>>;
  items: Readonly<Record<string, ItemSummary>>;
  children: Readonly<Record<string, readonly string[]>>;
  expanded: Readonly<Record<string, true>>;
}

export const topKey = (collectionId: string) => `c:${collectionId}`;

/** Number of requests in each collection, by collection id. */
export function requestCounts(items: TreeSource['items']): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const id in items) {
    const item = items[id];
    if (item.kind === 'request') counts[item.collectionId] = (counts[item.collectionId] ?? 0) + 1;
  }
  return counts;
}

/**
 * The rows of the tree: every collection in order and, below each open container, its children
 * one level deeper. `counts` may be passed in when only `expanded` changed, so a workspace of
 * 100,000 requests is not counted again on every toggle.
 */
export function flattenTree(
  source: TreeSource,
  counts: Record<string, number> = requestCounts(source.items),
): TreeRow[] {
  const { collectionOrder, collections, items, children, expanded } = source;
  const rows: TreeRow[] = [];
  // Ids already listed: a damaged parent chain must not loop forever.
  const seen = new Set<string>();

  const walk = (key: string, depth: number) => {
    const ids = children[key];
    if (!ids) return;
    for (const id of ids) {
      const item = items[id];
      if (!item || seen.has(id)) continue;
      seen.add(id);
      if (item.kind === 'folder') {
        const open = expanded[id] === true;
        rows.push({
          type: 'folder',
          id,
          depth,
          name: item.name,
          open,
          collectionId: item.collectionId,
          parentId: item.parentId,
          empty: !children[id]?.length,
        });
        if (open) walk(id, depth + 1);
      } else {
        rows.push({
          type: 'request',
          id,
          depth,
          name: item.name,
          method: item.method || 'GET',
          collectionId: item.collectionId,
          parentId: item.parentId,
        });
      }
    }
  };

  for (const id of collectionOrder) {
    const collection = collections[id];
    if (!collection) continue;
    const open = expanded[id] === true;
    rows.push({
      type: 'collection',
      id,
      depth: 0,
      name: collection.name,
      open,
      count: counts[id] ?? 0,
    });
    if (open) walk(topKey(id), 1);
  }
  return rows;
}

/** Left padding of a row: 6 px plus 14 px per level. */
export const rowIndent = (depth: number) => 6 + 14 * depth;

/** The row a selection moves to with ArrowLeft: the parent folder, else the collection. */
export function parentNodeId(row: TreeRow): string | null {
  if (row.type === 'collection') return null;
  return row.parentId ?? row.collectionId;
}

/** Items inside a node: every item of a collection, every descendant of a folder. */
export function descendantCount(
  source: Pick<TreeSource, 'children'>,
  kind: 'collection' | 'item',
  id: string,
): number {
  const start = kind === 'collection' ? topKey(id) : id;
  let count = 0;
  const stack = [...(source.children[start] ?? [])];
  const seen = new Set<string>();
  while (stack.length) {
    const next = stack.pop()!;
    if (seen.has(next)) continue;
    seen.add(next);
    count++;
    const below = source.children[next];
    if (below) for (const c of below) stack.push(c);
  }
  return count;
}

// ---- Dragging ----

export type DropPosition = 'before' | 'after' | 'inside';

/** What is being dragged: enough of its row to apply the rules. */
export interface DragSubject {
  type: TreeRow['type'];
  id: string;
}

/** Whether `id` is `ancestorId` itself or lies below it, following parent links. */
export function isWithin(items: TreeSource['items'], id: string, ancestorId: string): boolean {
  const seen = new Set<string>();
  for (let p: string | null = id; p !== null && !seen.has(p); p = items[p]?.parentId ?? null) {
    if (p === ancestorId) return true;
    seen.add(p);
  }
  return false;
}

/**
 * The marker for dragging `subject` over `target` with the pointer at height `r` within the row
 * (0 at its top, 1 at its bottom); null where a drop is not allowed.
 */
export function dropPosition(
  subject: DragSubject,
  target: TreeRow,
  r: number,
  items: TreeSource['items'],
): DropPosition | null {
  if (subject.id === target.id) return null;
  if (subject.type === 'collection') {
    if (target.type !== 'collection') return null;
    return r < 0.5 ? 'before' : 'after';
  }
  if (target.type === 'collection') return 'inside';
  if (subject.type === 'folder' && isWithin(items, target.id, subject.id)) return null;
  if (target.type === 'folder') {
    if (r < 0.25) return 'before';
    if (r > 0.75 && !target.open) return 'after';
    return 'inside';
  }
  return r < 0.5 ? 'before' : 'after';
}

export type DropPlan =
  | { kind: 'reorder'; ids: string[] }
  | {
      kind: 'move';
      id: string;
      collectionId: string;
      parentId: string | null;
      index: number;
      /** The container that receives the item and is opened afterwards. */
      openId: string;
    };

/** What a drop does: a new collection order, or an item's new place. */
export function dropPlan(
  subject: DragSubject,
  target: TreeRow,
  position: DropPosition,
  source: Pick<TreeSource, 'collectionOrder' | 'children'>,
): DropPlan | null {
  if (subject.type === 'collection') {
    if (target.type !== 'collection' || position === 'inside') return null;
    const ids = source.collectionOrder.filter((id) => id !== subject.id);
    const at = ids.indexOf(target.id);
    if (at < 0) return null;
    ids.splice(at + (position === 'after' ? 1 : 0), 0, subject.id);
    return { kind: 'reorder', ids };
  }
  const others = (key: string) => (source.children[key] ?? []).filter((id) => id !== subject.id);
  if (position === 'inside') {
    if (target.type === 'collection') {
      return {
        kind: 'move',
        id: subject.id,
        collectionId: target.id,
        parentId: null,
        index: others(topKey(target.id)).length,
        openId: target.id,
      };
    }
    if (target.type === 'folder') {
      return {
        kind: 'move',
        id: subject.id,
        collectionId: target.collectionId,
        parentId: target.id,
        index: others(target.id).length,
        openId: target.id,
      };
    }
    return null;
  }
  if (target.type === 'collection') return null;
  const siblings = others(target.parentId ?? topKey(target.collectionId));
  const at = siblings.indexOf(target.id);
  if (at < 0) return null;
  return {
    kind: 'move',
    id: subject.id,
    collectionId: target.collectionId,
    parentId: target.parentId,
    index: at + (position === 'after' ? 1 : 0),
    openId: target.parentId ?? target.collectionId,
  };
}
