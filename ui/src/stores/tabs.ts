import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type {
  CollectionData,
  FolderData,
  HttpError,
  ResponseMeta,
  RequestData,
  Variable,
} from '../logic/types';
import { sameJson } from '../logic/equal';

export type TabKind = 'request' | 'folder' | 'collection' | 'environment';

/** Sub-panels of the request view. */
export type RequestPanel = 'params' | 'auth' | 'headers' | 'body' | 'scripts' | 'settings' | 'docs';

interface TabBase {
  id: string;
  /** Opened by a single click; the next single-click opening may replace it. */
  preview: boolean;
  name: string;
  savedName: string;
}

export interface RequestTab extends TabBase {
  kind: 'request';
  draft: RequestData;
  saved: RequestData;
  /** Null for a request not saved to a collection. */
  itemId: string | null;
  /** Where it lives or, when unsaved, where it came from (for variables and inherited auth). */
  collectionId: string | null;
  parentId: string | null;
  loading: boolean;
  panel: string | null;
  responsePanel: string | null;
  lastExecId: string | null;
  lastHistoryId: number | null;
}

export interface FolderTab extends TabBase {
  kind: 'folder';
  draft: FolderData;
  saved: FolderData;
  itemId: string;
  collectionId: string;
  parentId: string | null;
  panel: string | null;
}

export interface CollectionTab extends TabBase {
  kind: 'collection';
  draft: CollectionData;
  saved: CollectionData;
  collectionId: string;
  panel: string | null;
}

export interface EnvironmentTab extends TabBase {
  kind: 'environment';
  draft: Variable[];
  saved: Variable[];
  envId: string;
  isGlobal: boolean;
}

export type Tab = RequestTab | FolderTab | CollectionTab | EnvironmentTab;

/** Fields any kind of tab may be patched with. */
export type TabPatch = Partial<Omit<RequestTab, 'kind' | 'id' | 'draft' | 'saved'>> &
  Partial<Omit<FolderTab, 'kind' | 'id' | 'draft' | 'saved'>> &
  Partial<Omit<CollectionTab, 'kind' | 'id' | 'draft' | 'saved'>> &
  Partial<Omit<EnvironmentTab, 'kind' | 'id' | 'draft' | 'saved'>> & {
    draft?: Tab['draft'];
    saved?: Tab['saved'];
  };

export type ResponseState =
  | { status: 'loading'; execId: string; startedAt: number }
  | { status: 'done'; meta: ResponseMeta; restored: boolean }
  | { status: 'error'; error: HttpError };

export interface TabsData {
  tabs: Tab[];
  activeId: string | null;
  responses: Record<string, ResponseState>;
  restored: boolean;
}

export interface TabsState extends TabsData {
  activate(id: string): void;
  /** Replaces the first unchanged preview tab when the new tab is a preview; else inserts after the active tab. */
  add(tab: Tab): void;
  patch(id: string, patch: TabPatch): void;
  close(id: string): void;
  move(from: number, to: number): void;
  setResponse(id: string, response?: ResponseState): void;
}

// Tabs are immutable values, so whether one has unsaved changes can be remembered per object.
const dirtyCache = new WeakMap<object, boolean>();

/** True when the tab's name or value differs from what was last loaded or saved. */
export function isDirty(tab: Tab): boolean {
  if (tab.kind === 'request' && tab.loading) return false;
  const known = dirtyCache.get(tab);
  if (known !== undefined) return known;
  const dirty =
    tab.name !== tab.savedName ||
    // Compared without writing either out: a key typed in the URL must not cost the whole body.
    !sameJson(tab.draft, tab.saved);
  dirtyCache.set(tab, dirty);
  return dirty;
}

export const INITIAL_TABS: TabsData = { tabs: [], activeId: null, responses: {}, restored: false };

function withoutKey<T>(map: Record<string, T>, key: string): Record<string, T> {
  if (!(key in map)) return map;
  const out = { ...map };
  delete out[key];
  return out;
}

export function createTabsStore() {
  return createStore<TabsState>()((set, get) => ({
    ...INITIAL_TABS,

    activate(id) {
      if (get().activeId === id) return;
      if (!get().tabs.some((t) => t.id === id)) return;
      set({ activeId: id });
    },

    add(tab) {
      const { tabs, activeId, responses } = get();
      if (tab.preview) {
        const index = tabs.findIndex((t) => t.preview && !isDirty(t));
        if (index >= 0) {
          const replaced = tabs[index];
          const next = [...tabs];
          next[index] = tab;
          set({
            tabs: next,
            activeId: tab.id,
            responses: withoutKey(responses, replaced.id),
          });
          return;
        }
      }
      const at = tabs.findIndex((t) => t.id === activeId);
      const next = [...tabs];
      next.splice(at < 0 ? next.length : at + 1, 0, tab);
      set({ tabs: next, activeId: tab.id });
    },

    patch(id, patch) {
      const tabs = get().tabs;
      const index = tabs.findIndex((t) => t.id === id);
      if (index < 0) return;
      const next = [...tabs];
      next[index] = { ...tabs[index], ...patch } as Tab;
      set({ tabs: next });
    },

    close(id) {
      const { tabs, activeId, responses } = get();
      const index = tabs.findIndex((t) => t.id === id);
      if (index < 0) return;
      const next = tabs.filter((t) => t.id !== id);
      let active = activeId;
      if (activeId === id) {
        active = next.length === 0 ? null : next[Math.min(index, next.length - 1)].id;
      }
      set({ tabs: next, activeId: active, responses: withoutKey(responses, id) });
    },

    move(from, to) {
      const tabs = get().tabs;
      if (from === to || from < 0 || from >= tabs.length || to < 0 || to >= tabs.length) return;
      const next = [...tabs];
      const [tab] = next.splice(from, 1);
      next.splice(to, 0, tab);
      set({ tabs: next });
    },

    setResponse(id, response) {
      const responses = get().responses;
      if (response === undefined) {
        if (id in responses) set({ responses: withoutKey(responses, id) });
        return;
      }
      set({ responses: { ...responses, [id]: response } });
    },
  }));
}

export const tabsStore = createTabsStore();

export function useTabs<T>(select: (state: TabsState) => T): T {
  return useStore(tabsStore, select);
}

export function tabById(id: string | null | undefined): Tab | undefined {
  if (!id) return undefined;
  return tabsStore.getState().tabs.find((t) => t.id === id);
}

export function activeTab(): Tab | undefined {
  return tabById(tabsStore.getState().activeId);
}

export { restoreTabs, flushTabs, writeTabsOnLeave } from './tabsPersist';
