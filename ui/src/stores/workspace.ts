import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { api, type Adapter } from '../adapter';
import type { CollectionRecord, EnvironmentRecord, ItemSummary, Workspace } from '../adapter/types';
import { authChainFor, type AuthChainEntry } from '../logic/authChain';
import { createScope, scopeLayers, type Scope } from '../logic/scope';

/** Children of a folder are keyed by its id, the top level of a collection by "c:" + its id. */
export const topKey = (collectionId: string) => `c:${collectionId}`;
export const parentKeyOf = (item: Pick<ItemSummary, 'collectionId' | 'parentId'>) =>
  item.parentId ?? topKey(item.collectionId);

export interface WorkspaceData {
  collections: Record<string, CollectionRecord>;
  collectionOrder: string[];
  items: Record<string, ItemSummary>;
  children: Record<string, string[]>;
  environments: EnvironmentRecord[];
  globals: EnvironmentRecord | null;
  activeEnvId: string | null;
  expanded: Record<string, true>;
  selectedId: string | null;
  renamingId: string | null;
}

export interface WorkspaceState extends WorkspaceData {
  load(): Promise<void>;
  apply(snapshot: Workspace): void;
  setItems(items: ItemSummary[]): void;
  upsertItem(item: ItemSummary): void;
  removeItem(id: string): void;
  upsertCollection(collection: CollectionRecord): void;
  removeCollection(id: string): void;
  setCollectionOrder(ids: string[]): void;
  upsertEnvironment(env: EnvironmentRecord): void;
  removeEnvironment(id: string): void;
  setActiveEnv(id: string | null): void;
  toggle(id: string): void;
  setExpanded(id: string, open: boolean): void;
  expandTo(itemId: string): void;
  select(id: string | null): void;
  startRename(id: string | null): void;
}

/** Groups items under their parent key, each group ordered by `sort` (stable for ties). */
export function buildChildren(items: Record<string, ItemSummary>): Record<string, string[]> {
  const groups: Record<string, ItemSummary[]> = {};
  for (const item of Object.values(items)) (groups[parentKeyOf(item)] ??= []).push(item);
  const out: Record<string, string[]> = {};
  for (const [key, list] of Object.entries(groups)) {
    out[key] = list.sort((a, b) => a.sort - b.sort).map((i) => i.id);
  }
  return out;
}

function byId<T extends { id: string }>(list: T[]): Record<string, T> {
  const out: Record<string, T> = {};
  for (const x of list) out[x.id] = x;
  return out;
}

function withItems(items: Record<string, ItemSummary>) {
  return { items, children: buildChildren(items) };
}

/** The node and every item below it. */
export function subtreeIds(state: Pick<WorkspaceData, 'children'>, id: string): string[] {
  const out = [id];
  for (let i = 0; i < out.length; i++) out.push(...(state.children[out[i]] ?? []));
  return out;
}

/** Folders above an item, nearest first. */
export function ancestors(state: Pick<WorkspaceData, 'items'>, itemId: string): ItemSummary[] {
  const out: ItemSummary[] = [];
  const seen = new Set<string>([itemId]);
  for (let p = state.items[itemId]?.parentId ?? null; p !== null && !seen.has(p);) {
    seen.add(p);
    const parent = state.items[p];
    if (!parent) break;
    out.push(parent);
    p = parent.parentId;
  }
  return out;
}

/** Collection name, then the folder names from the top down to `parentId`. */
export function breadcrumb(
  state: Pick<WorkspaceData, 'items' | 'collections'>,
  collectionId: string,
  parentId: string | null,
): string[] {
  const folders: string[] = [];
  const seen = new Set<string>();
  for (let p = parentId; p !== null && !seen.has(p);) {
    seen.add(p);
    const folder = state.items[p];
    if (!folder) break;
    folders.unshift(folder.name);
    p = folder.parentId;
  }
  const collection = state.collections[collectionId];
  return collection ? [collection.name, ...folders] : folders;
}

export function activeEnvironment(
  state: Pick<WorkspaceData, 'environments' | 'activeEnvId'>,
): EnvironmentRecord | null {
  return state.environments.find((e) => e.id === state.activeEnvId) ?? null;
}

/** Where a request or folder at this location inherits auth from, nearest first. */
export function authChainOf(
  state: Pick<WorkspaceData, 'items' | 'collections'>,
  collectionId: string | null,
  parentId: string | null,
): AuthChainEntry[] {
  return authChainFor(collectionId, parentId, state.items, state.collections);
}

/** The variables a request of this collection sees: active environment, collection, globals. */
export function scopeOf(
  state: Pick<WorkspaceData, 'collections' | 'environments' | 'activeEnvId' | 'globals'>,
  collectionId: string | null,
): Scope {
  return createScope(
    scopeLayers({
      environment: activeEnvironment(state),
      collection: collectionId ? (state.collections[collectionId] ?? null) : null,
      globals: state.globals,
    }),
  );
}

export const EMPTY_WORKSPACE: WorkspaceData = {
  collections: {},
  collectionOrder: [],
  items: {},
  children: {},
  environments: [],
  globals: null,
  activeEnvId: null,
  expanded: {},
  selectedId: null,
  renamingId: null,
};

export function createWorkspaceStore(
  adapter: () => Pick<Adapter, 'loadWorkspace'> = api,
): StoreApi<WorkspaceState> {
  return createStore<WorkspaceState>()((set, get) => ({
    ...EMPTY_WORKSPACE,

    async load() {
      get().apply(await adapter().loadWorkspace());
    },

    apply(snapshot) {
      const collections = byId(snapshot.collections);
      const collectionOrder = [...snapshot.collections]
        .sort((a, b) => a.sort - b.sort)
        .map((c) => c.id);
      const environments = snapshot.environments.filter((e) => !e.isGlobal);
      const globals = snapshot.environments.find((e) => e.isGlobal) ?? null;
      const { activeEnvId } = get();
      set({
        collections,
        collectionOrder,
        ...withItems(byId(snapshot.items)),
        environments,
        globals,
        activeEnvId: environments.some((e) => e.id === activeEnvId) ? activeEnvId : null,
      });
    },

    setItems(items) {
      set(withItems(byId(items)));
    },

    upsertItem(item) {
      set(withItems({ ...get().items, [item.id]: item }));
    },

    removeItem(id) {
      const doomed = new Set(subtreeIds(get(), id));
      const items = { ...get().items };
      for (const x of doomed) delete items[x];
      set(withItems(items));
    },

    upsertCollection(collection) {
      const { collections, collectionOrder } = get();
      set({
        collections: { ...collections, [collection.id]: collection },
        collectionOrder: collectionOrder.includes(collection.id)
          ? collectionOrder
          : [...collectionOrder, collection.id],
      });
    },

    removeCollection(id) {
      const collections = { ...get().collections };
      delete collections[id];
      const items: Record<string, ItemSummary> = {};
      for (const item of Object.values(get().items))
        if (item.collectionId !== id) items[item.id] = item;
      set({
        collections,
        collectionOrder: get().collectionOrder.filter((c) => c !== id),
        ...withItems(items),
      });
    },

    setCollectionOrder(ids) {
      set({ collectionOrder: [...ids] });
    },

    upsertEnvironment(env) {
      if (env.isGlobal) {
        set({ globals: env });
        return;
      }
      const list = get().environments;
      const index = list.findIndex((e) => e.id === env.id);
      set({
        environments: index < 0 ? [...list, env] : list.map((e, i) => (i === index ? env : e)),
      });
    },

    removeEnvironment(id) {
      set({
        environments: get().environments.filter((e) => e.id !== id),
        activeEnvId: get().activeEnvId === id ? null : get().activeEnvId,
      });
    },

    setActiveEnv(id) {
      set({ activeEnvId: id });
    },

    toggle(id) {
      get().setExpanded(id, !get().expanded[id]);
    },

    setExpanded(id, open) {
      const expanded = { ...get().expanded };
      if (open) expanded[id] = true;
      else delete expanded[id];
      set({ expanded });
    },

    expandTo(itemId) {
      const item = get().items[itemId];
      if (!item) return;
      const expanded = { ...get().expanded, [item.collectionId]: true as const };
      for (const folder of ancestors(get(), itemId)) expanded[folder.id] = true;
      set({ expanded });
    },

    select(id) {
      set({ selectedId: id });
    },

    startRename(id) {
      set({ renamingId: id });
    },
  }));
}

export const workspaceStore = createWorkspaceStore();

export function useWorkspace<T>(select: (state: WorkspaceState) => T): T {
  return useStore(workspaceStore, select);
}
