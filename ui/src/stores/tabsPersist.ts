import { api } from '../adapter';
import { t } from '../i18n';
import {
  defaultCollection,
  defaultFolder,
  defaultRequest,
  normalizeRequest,
} from '../logic/documents';
import { jsonTextInTurns } from '../logic/jsonParts';
import type { RequestTab, Tab } from './tabs';
import { tabsStore } from './tabs';
import { workspaceStore } from './workspace';

export const TABS_KV_KEY = 'tabs';
/** Each tab's draft and saved value live under a key of their own: a change rewrites that tab only. */
export const TAB_VALUE_PREFIX = 'tab:';
export const TABS_WRITE_DELAY_MS = 400;

export const tabValueKey = (id: string): string => TAB_VALUE_PREFIX + id;

let timer: ReturnType<typeof setTimeout> | null = null;
let unsubscribe: (() => void) | null = null;

/**
 * The draft and saved objects whose value is stored, per tab id (tabs are immutable, so identity
 * tells what changed). Null: a value may be stored but it is not known to be current.
 */
let written = new Map<string, { draft: unknown; saved: unknown } | null>();
/** The "tabs" list as last stored, or null when not known. */
let writtenList: string | null = null;

/** What a tab stores beside its draft and saved value, in the small "tabs" list. */
function entryOf(tab: Tab): Record<string, unknown> {
  const entry: Record<string, unknown> = { ...tab };
  delete entry.draft;
  delete entry.saved;
  delete entry.loading;
  return entry;
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

// Members the saved value shares with the draft are named instead of written twice when they
// are worth it: the body of a request whose URL is being edited.
const SHARED_MEMBER_CHARS = 256;
const worthSharing = (v: unknown): boolean =>
  (typeof v === 'object' && v !== null) ||
  (typeof v === 'string' && v.length > SHARED_MEMBER_CHARS);

/**
 * What a tab stores under its own key. A tab opened or just saved holds one object as both draft
 * and saved: it is stored once. Otherwise members of the saved value that are the draft's own
 * are listed in "same".
 */
export function storedValueOf(tab: Tab): Record<string, unknown> {
  const { draft, saved } = tab;
  if (draft === saved) return { draft };
  if (!isObject(draft) || !isObject(saved)) return { draft, saved };
  const rest: Record<string, unknown> = {};
  const same: string[] = [];
  for (const key of Object.keys(saved)) {
    if (saved[key] === draft[key] && worthSharing(saved[key])) same.push(key);
    else rest[key] = saved[key];
  }
  return same.length > 0 ? { draft, saved: rest, same } : { draft, saved };
}

/** The draft and saved value a stored value holds, in any form it was written in. */
export function valueFromStored(value: Record<string, unknown>): {
  draft: unknown;
  saved: unknown;
} {
  const draft = value.draft;
  if (!('saved' in value)) return { draft, saved: draft };
  const same = value.same;
  if (!Array.isArray(same) || !isObject(value.saved) || !isObject(draft)) {
    return { draft, saved: value.saved };
  }
  const saved: Record<string, unknown> = { ...value.saved };
  for (const key of same) if (typeof key === 'string' && key in draft) saved[key] = draft[key];
  return { draft, saved };
}

/**
 * Writes the state of this moment. Order keeps a crash harmless: a tab's value is written before
 * the list that names it, and a closed tab's value is removed only once the list no longer names
 * it (what is left behind is cleaned at the next start).
 */
const keptTabs = (tabs: Tab[]): Tab[] =>
  tabs.filter((tab) => !(tab.kind === 'request' && tab.loading));

const isWritten = (tab: Tab): boolean => {
  const last = written.get(tab.id);
  return !!last && last.draft === tab.draft && last.saved === tab.saved;
};

const listText = (kept: Tab[], activeId: string | null): string =>
  JSON.stringify({ version: 2, tabs: kept.map(entryOf), activeId });

async function writeNow(): Promise<void> {
  const { tabs, activeId } = tabsStore.getState();
  const kept = keptTabs(tabs);
  for (const tab of kept) {
    if (isWritten(tab)) continue;
    try {
      // A value of megabytes is written out in turns, leaving the page free in between.
      const text = await jsonTextInTurns(storedValueOf(tab));
      await api().kvSet(tabValueKey(tab.id), text);
      written.set(tab.id, { draft: tab.draft, saved: tab.saved });
    } catch {
      // The older value stays stored; the next write tries again.
      written.set(tab.id, null);
    }
  }
  const list = listText(kept, activeId);
  try {
    await api().kvSet(TABS_KV_KEY, list);
    writtenList = list;
  } catch {
    writtenList = null;
    // The older list stays stored and may still name closed tabs: keep their values.
    return;
  }
  const open = new Set(tabs.map((tab) => tab.id));
  for (const id of [...written.keys()]) {
    if (open.has(id)) continue;
    try {
      await api().kvDelete(tabValueKey(id));
      written.delete(id);
    } catch {
      // Left for the next write, or for the clean-up at the next start.
    }
  }
}

// One write at a time, each taking the state of the moment it starts: two writes in flight
// could reach the database in either order and leave an older value stored.
let queue: Promise<void> = Promise.resolve();

function enqueue(work: () => Promise<void>): Promise<void> {
  queue = queue.then(work).catch(() => {});
  return queue;
}

const write = (): Promise<void> => enqueue(writeNow);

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

/**
 * Writes the tabs at once (before an update installs); with `pendingOnly`, only when a change
 * waits to be written.
 */
export async function flushTabs(pendingOnly = false): Promise<void> {
  if (pendingOnly && timer === null) return;
  if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
  if (tabsStore.getState().restored) await write();
}

/**
 * The page is going (a browser tab closes) and no later turn will run: what is still unwritten is
 * handed to the adapter to send after the page is gone, as far as it takes it. Values go before
 * the list that names them, and the list only once every value before it went.
 */
export function writeTabsOnLeave(): void {
  const { tabs, activeId, restored } = tabsStore.getState();
  const adapter = api();
  if (!restored || !adapter.kvSetOnLeave) return;
  const kept = keptTabs(tabs);
  for (const tab of kept) {
    if (isWritten(tab)) continue;
    if (!adapter.kvSetOnLeave(tabValueKey(tab.id), JSON.stringify(storedValueOf(tab)))) return;
  }
  const list = listText(kept, activeId);
  if (list !== writtenList) adapter.kvSetOnLeave(TABS_KV_KEY, list);
}

/** Stops writing; for tests. */
export function stopPersistingTabs(): void {
  unsubscribe?.();
  unsubscribe = null;
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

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
      let saved = raw.saved === raw.draft ? draft : normalizeRequest(raw.saved);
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

/** A stored tab's draft and saved value, or null when it is missing or unreadable. */
async function storedValue(id: string): Promise<{ draft: unknown; saved: unknown } | null> {
  try {
    const text = await api().kvGet(tabValueKey(id));
    if (text === null) return null;
    const value: unknown = JSON.parse(text);
    if (!isObject(value) || !('draft' in value)) return null;
    return valueFromStored(value);
  } catch {
    return null;
  }
}

/**
 * When a listed tab's value is missing (a failed write), the tab comes back with what it edits as
 * last saved; one with nothing saved to come back to is left out.
 */
async function savedFallback(
  entry: Record<string, unknown>,
): Promise<{ draft: unknown; saved: unknown } | null> {
  const ws = workspaceStore.getState();
  const itemId = str(entry.itemId);
  try {
    switch (entry.kind) {
      case 'request': {
        if (itemId === null || !ws.items[itemId]) return null;
        const doc = normalizeRequest((await api().getRequest(itemId)).data);
        return { draft: doc, saved: doc };
      }
      case 'folder': {
        if (itemId === null || !ws.items[itemId]) return null;
        const doc = { ...defaultFolder(), ...((await api().getFolder(itemId)).data ?? {}) };
        return { draft: doc, saved: doc };
      }
      case 'collection': {
        const record = ws.collections[str(entry.collectionId) ?? ''];
        if (!record) return null;
        const doc = { ...defaultCollection(), ...(record.data ?? {}) };
        return { draft: doc, saved: doc };
      }
      case 'environment': {
        const envId = str(entry.envId);
        const record =
          ws.environments.find((e) => e.id === envId) ??
          (ws.globals?.id === envId ? ws.globals : null);
        if (!record) return null;
        const vars = record.variables ?? [];
        return { draft: vars, saved: vars };
      }
      default:
        return null;
    }
  } catch {
    return null;
  }
}

/** Removes the stored values of tabs that are not open (left by a crash or dropped at restore). */
async function removeOrphans(open: Set<string>): Promise<void> {
  let keys: string[];
  try {
    keys = await api().kvKeys(TAB_VALUE_PREFIX);
  } catch {
    return;
  }
  for (const key of keys) {
    const id = key.slice(TAB_VALUE_PREFIX.length);
    if (open.has(id)) continue;
    try {
      await api().kvDelete(key);
    } catch {
      // Tried again at the next start.
    }
  }
}

/**
 * When the list cannot be read, the request drafts stored beside it come back as unsaved tabs:
 * otherwise the next list written would name none of them and they would be removed at the
 * following start. Values of other kinds hold copies of what the workspace keeps.
 */
async function recoverRequestDrafts(): Promise<Tab[]> {
  let keys: string[];
  try {
    keys = await api().kvKeys(TAB_VALUE_PREFIX);
  } catch {
    return [];
  }
  const tabs: Tab[] = [];
  for (const key of [...keys].sort()) {
    const id = key.slice(TAB_VALUE_PREFIX.length);
    const value = await storedValue(id);
    const draft = value?.draft;
    if (!isObject(draft) || typeof draft.url !== 'string' || typeof draft.method !== 'string') {
      continue;
    }
    const tab = restoredTab({ id, kind: 'request', name: t('Untitled request'), draft });
    if (tab) tabs.push(tab);
  }
  return tabs;
}

/**
 * Restores the open tabs from the kv key "tabs" and each tab's own value; call after the
 * workspace and the UI state are loaded. From then on every change of the tabs or the active tab
 * is written after a pause. The older form, with every tab whole in "tabs", is still read.
 */
export async function restoreTabs(): Promise<void> {
  written = new Map();
  writtenList = null;
  // Values of tabs not open are removed only when the list was read: a failed read must not
  // cost the drafts it failed to name.
  let listRead = false;
  try {
    const text = await api().kvGet(TABS_KV_KEY);
    listRead = text === null;
    if (text !== null) {
      const stored: unknown = JSON.parse(text);
      if (isObject(stored) && Array.isArray(stored.tabs)) {
        const entries = stored.tabs.filter(isObject);
        // Tabs stored whole (the older form) carry their draft in the list.
        const values = await Promise.all(
          entries.map(async (entry) =>
            'draft' in entry || typeof entry.id !== 'string'
              ? null
              : ((await storedValue(entry.id)) ?? (await savedFallback(entry))),
          ),
        );
        const tabs: Tab[] = [];
        const seen = new Set<string>();
        entries.forEach((entry, i) => {
          const whole = 'draft' in entry;
          const value = values[i];
          if (!whole && value === null) return;
          const tab = restoredTab(whole ? entry : { ...entry, ...value });
          if (!tab || seen.has(tab.id)) return;
          seen.add(tab.id);
          tabs.push(tab);
          // What the stored value holds needs no writing until the tab changes; a request whose
          // item is gone lost its saved value here and is written again.
          const kept = tab.kind !== 'request' || tab.itemId === str(entry.itemId);
          if (!whole && kept) written.set(tab.id, { draft: tab.draft, saved: tab.saved });
        });
        const activeId =
          typeof stored.activeId === 'string' && seen.has(stored.activeId)
            ? stored.activeId
            : (tabs[0]?.id ?? null);
        tabsStore.setState({ tabs, activeId });
        listRead = true;
      }
    }
  } catch {
    listRead = false;
  }
  if (!listRead) {
    const tabs = await recoverRequestDrafts();
    tabsStore.setState({ tabs, activeId: tabs[0]?.id ?? null });
  }
  if (listRead) {
    const open = new Set(tabsStore.getState().tabs.map((tab) => tab.id));
    void enqueue(() => removeOrphans(open));
  }
  tabsStore.setState({ restored: true });
  startPersisting();
}
