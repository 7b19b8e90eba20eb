import type { Auth, CollectionRecord, ItemSummary } from './types';

export interface AuthChainEntry {
  kind: 'folder' | 'collection';
  /** Item id of the folder, or the collection id. */
  id: string;
  name: string;
  auth: Auth | null;
}

/**
 * Where a request or folder at (`collectionId`, `parentId`) can inherit auth from, nearest first:
 * the parent folder and its ancestors, then the collection.
 */
export function authChainFor(
  collectionId: string | null | undefined,
  parentId: string | null | undefined,
  items: Readonly<Record<string, ItemSummary | undefined>>,
  collections: Readonly<Record<string, CollectionRecord | undefined>>,
): AuthChainEntry[] {
  const chain: AuthChainEntry[] = [];
  const seen = new Set<string>();
  let id = parentId ?? null;
  // Guards against a parent loop in damaged data.
  while (id && !seen.has(id)) {
    seen.add(id);
    const item = items[id];
    if (!item) break;
    if (item.kind === 'folder') {
      chain.push({ kind: 'folder', id: item.id, name: item.name, auth: item.auth ?? null });
    }
    id = item.parentId;
  }
  const collection = collectionId ? collections[collectionId] : undefined;
  if (collection) {
    chain.push({
      kind: 'collection',
      id: collection.id,
      name: collection.name,
      auth: collection.data?.auth ?? null,
    });
  }
  return chain;
}

/** The first entry of the chain that sets auth (present and not "inherit"). */
export function inheritedAuth(chain: readonly AuthChainEntry[]): AuthChainEntry | undefined {
  return chain.find((e) => e.auth && (e.auth.type ?? 'inherit') !== 'inherit');
}
