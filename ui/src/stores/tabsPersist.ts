import { api } from '../adapter';
import { defaultRequest, normalizeRequest } from '../logic/documents';
import type { RequestTab, Tab } from './tabs';
import { tabsStore } from './tabs';
import { workspaceStore } from './workspace';

export const TABS_KV_KEY = 'tabs';
export const TABS_WRITE_DELAY_MS = 400;

let timer: ReturnType<typeof setTimeout> | null = null;
let unsubscribe: (() => void) | null = null;

// Tabs are immutable: a tab that did not change since the last write keeps its text.
const tabJson = new WeakMap<Tab, string>();

function serialize(): string {
  const { tabs, activeId } = tabsStore.getState();
  const parts: string[] = [];
  for (const tab of tabs) {
    if (tab.kind === 'request' && tab.loading) continue;
    let text = tabJson.get(tab);
    if (text === undefined) {
      text = JSON.stringify(tab);
      tabJson.set(tab, text);
    }
    parts.push(text);
  }
  return `{"tabs":[${parts.join(',')}],"activeId":${JSON.stringify(activeId)}}`;
}

// One write at a time, each taking the state of the moment it starts: two writes in flight
// could reach the database in either order and leave an older value stored.
let queue: Promise<void> = Promise.resolve();

function write(): Promise<void> {
  queue = queue.then(async () => {
    try {
      await api().kvSet(TABS_KV_KEY, serialize());
    } catch {
      // A failed write leaves the older value stored; the next change tries again.
    }
  });
  return queue;
}

function schedule(): void {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    void write();
  }, TABS_WRITE_DELAY_MS);
}

function startPersisting(): void {
  unsubscribe?.();
  unsubscribe = tabsStore.subscribe((next, prev) => {
    if (!next.restored) return;
    if (next.tabs !== prev.tabs || next.activeId !== prev.activeId) schedule();
  });
}

/** Writes the pending tabs at once (before an update installs). */
export async function flushTabs(): Promise<void> {
  if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
  if (tabsStore.getState().restored) await write();
}

/** Stops writing; for tests. */
export function stopPersistingTabs(): void {
  unsubscribe?.();
  unsubscribe = null;
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown): string | null => (typeof v === 'string' ? v : null);

/**
 * One stored tab as it comes back, or null when what it edits is gone. A request tab is never
 * dropped: one whose request was deleted comes back unsaved with its draft.
 */
export function restoredTab(raw: unknown): Tab | null {
  if (!isObject(raw) || typeof raw.id !== 'string') return null;
  const ws = workspaceStore.getState();
  const name = str(raw.name) ?? '';
  const base = {
    id: raw.id,
    preview: raw.preview === true,
    name,
    savedName: str(raw.savedName) ?? name,
  };
  switch (raw.kind) {
    case 'request': {
      const draft = normalizeRequest(raw.draft);
      let itemId = str(raw.itemId);
      let collectionId = str(raw.collectionId);
      let parentId = str(raw.parentId);
      let saved = normalizeRequest(raw.saved);
      if (itemId !== null && !ws.items[itemId]) {
        itemId = null;
        collectionId = null;
        parentId = null;
        saved = defaultRequest();
      } else if (collectionId !== null && !ws.collections[collectionId]) {
        collectionId = null;
        parentId = null;
      }
      if (parentId !== null && !ws.items[parentId]) parentId = null;
      const tab: RequestTab = {
        ...base,
        kind: 'request',
        draft,
        saved,
        itemId,
        collectionId,
        parentId,
        loading: false,
        panel: str(raw.panel),
        responsePanel: str(raw.responsePanel),
        lastExecId: str(raw.lastExecId),
        lastHistoryId: typeof raw.lastHistoryId === 'number' ? raw.lastHistoryId : null,
      };
      return tab;
    }
    case 'folder': {
      const itemId = str(raw.itemId);
      const item = itemId ? ws.items[itemId] : undefined;
      if (!item || item.kind !== 'folder') return null;
      return {
        ...base,
        kind: 'folder',
        draft: raw.draft as Tab['draft'],
        saved: raw.saved as Tab['saved'],
        itemId: item.id,
        collectionId: item.collectionId,
        parentId: item.parentId,
        panel: str(raw.panel),
      } as Tab;
    }
    case 'collection': {
      const collectionId = str(raw.collectionId);
      if (!collectionId || !ws.collections[collectionId]) return null;
      return {
        ...base,
        kind: 'collection',
        draft: raw.draft,
        saved: raw.saved,
        collectionId,
        panel: str(raw.panel),
      } as Tab;
    }
    case 'environment': {
      const envId = str(raw.envId);
      const exists =
        envId !== null && (ws.environments.some((e) => e.id === envId) || ws.globals?.id === envId);
      if (!exists) return null;
      return {
        ...base,
        kind: 'environment',
        draft: Array.isArray(raw.draft) ? raw.draft : [],
        saved: Array.isArray(raw.saved) ? raw.saved : [],
        envId,
        isGlobal: raw.isGlobal === true,
      } as Tab;
    }
    default:
      return null;
  }
}

/**
 * Restores the open tabs from the kv key "tabs"; call after the workspace and the UI state are
 * loaded. From then on every change of the tabs or the active tab is written after a pause.
 */
export async function restoreTabs(): Promise<void> {
  try {
    const text = await api().kvGet(TABS_KV_KEY);
    if (text !== null) {
      const stored: unknown = JSON.parse(text);
      if (isObject(stored) && Array.isArray(stored.tabs)) {
        const tabs: Tab[] = [];
        const seen = new Set<string>();
        for (const raw of stored.tabs) {
          const tab = restoredTab(raw);
          if (tab && !seen.has(tab.id)) {
            seen.add(tab.id);
            tabs.push(tab);
          }
        }
        const activeId =
          typeof stored.activeId === 'string' && seen.has(stored.activeId)
            ? stored.activeId
            : (tabs[0]?.id ?? null);
        tabsStore.setState({ tabs, activeId });
      }
    }
  } catch {
    // Unreadable stored tabs: start with none.
    tabsStore.setState({ tabs: [], activeId: null });
  }
  tabsStore.setState({ restored: true });
  startPersisting();
}
