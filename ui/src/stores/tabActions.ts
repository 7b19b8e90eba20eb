// What the page does with tabs: open, edit, save, close, send, and keep tabs in step with changes
// made elsewhere (sidebar, dialogs). The tabs store holds the values; these operations talk to
// the back end and the other stores.

import { api } from '../adapter';
import type { CollectionRecord, EnvironmentRecord, HttpError } from '../adapter/types';
import { t } from '../i18n';
import { authChainFor } from '../logic/authChain';
import { generateCurl, looksLikeCurl, parseCurl } from '../logic/curl';
import {
  defaultCollection,
  defaultFolder,
  defaultRequest,
  normalizeRequest,
} from '../logic/documents';
import { errorText } from '../logic/format';
import { prepare, type Prepared } from '../logic/prepare';
import { createScope, scopeLayers, type Scope } from '../logic/scope';
import type { FolderData, RequestData } from '../logic/types';
import { stripScheme } from '../logic/url';
import { uuid } from '../logic/uuid';
import { copyText } from '../views/frame/clipboard';
import { cookieStore, reloadCookiesAfterSend } from './cookies';
import { settingsStore } from './settings';
import {
  isDirty,
  tabById,
  tabsStore,
  type CollectionTab,
  type EnvironmentTab,
  type FolderTab,
  type RequestTab,
  type Tab,
  type TabPatch,
} from './tabs';
import { confirm, toast, uiStore } from './ui';
import { activeEnvironment, workspaceStore } from './workspace';

const fail = (key: string, error: unknown) => toast(t(key, { error: errorText(error) }), 'error');

function requestTabOf(id: string): RequestTab | undefined {
  const tab = tabById(id);
  return tab?.kind === 'request' ? tab : undefined;
}

function blankRequestTab(fields: Partial<RequestTab> & { name: string }): RequestTab {
  const doc = fields.draft ?? defaultRequest();
  return {
    kind: 'request',
    id: uuid(),
    preview: false,
    savedName: fields.name,
    draft: doc,
    saved: doc,
    itemId: null,
    collectionId: null,
    parentId: null,
    loading: false,
    panel: null,
    responsePanel: null,
    lastExecId: null,
    lastHistoryId: null,
    ...fields,
  };
}

// ---------------------------------------------------------------- opening

/**
 * Opens a saved request: single clicks open a preview tab (the next one replaces it), double
 * clicks a permanent one. An open tab of the request is reused.
 */
export async function openRequest(itemId: string, preview = true): Promise<void> {
  const store = tabsStore.getState();
  const existing = store.tabs.find((t) => t.kind === 'request' && t.itemId === itemId);
  if (existing) {
    store.activate(existing.id);
    if (!preview && existing.preview) store.patch(existing.id, { preview: false });
    return;
  }
  const summary = workspaceStore.getState().items[itemId];
  const provisional = defaultRequest({
    method: summary?.method || 'GET',
    url: summary?.url ?? '',
  });
  const tab = blankRequestTab({
    preview,
    name: summary?.name ?? '',
    draft: provisional,
    saved: provisional,
    itemId,
    collectionId: summary?.collectionId ?? null,
    parentId: summary?.parentId ?? null,
    loading: true,
  });
  store.add(tab);
  try {
    const record = await api().getRequest(itemId);
    const doc = normalizeRequest(record.data);
    // The tab may have been closed or replaced by another preview meanwhile.
    if (!tabById(tab.id)) return;
    tabsStore.getState().patch(tab.id, {
      draft: doc,
      saved: doc,
      name: record.name,
      savedName: record.name,
      collectionId: record.collectionId,
      parentId: record.parentId,
      loading: false,
    });
  } catch (error) {
    fail('Cannot open the request: {error}', error);
    tabsStore.getState().close(tab.id);
  }
}

/** Opens a folder in a permanent tab, or activates the one already open. */
export async function openFolder(itemId: string): Promise<void> {
  const store = tabsStore.getState();
  const existing = store.tabs.find((t) => t.kind === 'folder' && t.itemId === itemId);
  if (existing) {
    store.activate(existing.id);
    if (existing.preview) store.patch(existing.id, { preview: false });
    return;
  }
  try {
    const record = await api().getFolder(itemId);
    // A second click while the first was loading must not open the folder twice.
    const again = tabsStore.getState().tabs.find((t) => t.kind === 'folder' && t.itemId === itemId);
    if (again) {
      tabsStore.getState().activate(again.id);
      return;
    }
    const data: FolderData = { ...defaultFolder(), ...(record.data ?? {}) };
    const tab: FolderTab = {
      kind: 'folder',
      id: uuid(),
      preview: false,
      name: record.name,
      savedName: record.name,
      draft: data,
      saved: data,
      itemId: record.id,
      collectionId: record.collectionId,
      parentId: record.parentId,
      panel: null,
    };
    tabsStore.getState().add(tab);
  } catch (error) {
    fail('Cannot open the folder: {error}', error);
  }
}

/** Opens a collection in a permanent tab, switched to `panel` when one is given. */
export function openCollection(collectionId: string, panel?: string): void {
  const store = tabsStore.getState();
  const existing = store.tabs.find(
    (t) => t.kind === 'collection' && t.collectionId === collectionId,
  );
  if (existing) {
    store.activate(existing.id);
    const patch: TabPatch = {};
    if (existing.preview) patch.preview = false;
    if (panel) patch.panel = panel;
    if (Object.keys(patch).length > 0) store.patch(existing.id, patch);
    return;
  }
  const record = workspaceStore.getState().collections[collectionId];
  if (!record) return;
  const data = { ...defaultCollection(), ...(record.data ?? {}) };
  const tab: CollectionTab = {
    kind: 'collection',
    id: uuid(),
    preview: false,
    name: record.name,
    savedName: record.name,
    draft: data,
    saved: data,
    collectionId,
    panel: panel ?? null,
  };
  store.add(tab);
}

/** Opens an environment (the globals included) in a permanent tab. */
export function openEnvironment(envId: string): void {
  const store = tabsStore.getState();
  const existing = store.tabs.find((t) => t.kind === 'environment' && t.envId === envId);
  if (existing) {
    store.activate(existing.id);
    if (existing.preview) store.patch(existing.id, { preview: false });
    return;
  }
  const ws = workspaceStore.getState();
  const record =
    ws.environments.find((e) => e.id === envId) ?? (ws.globals?.id === envId ? ws.globals : null);
  if (!record) return;
  const tab: EnvironmentTab = {
    kind: 'environment',
    id: uuid(),
    preview: false,
    name: record.name,
    savedName: record.name,
    draft: record.variables ?? [],
    saved: record.variables ?? [],
    envId: record.id,
    isGlobal: record.isGlobal,
  };
  store.add(tab);
}

export interface NewRequestOptions {
  data?: Partial<RequestData> | RequestData;
  name?: string;
  collectionId?: string | null;
  parentId?: string | null;
}

/** A new unsaved request tab, then the URL field takes focus. Returns the tab id. */
export function newRequestTab(options: NewRequestOptions = {}): string {
  const doc = normalizeRequest(options.data ?? {});
  const tab = blankRequestTab({
    name: options.name ?? t('Untitled request'),
    draft: doc,
    saved: doc,
    collectionId: options.collectionId ?? null,
    parentId: options.parentId ?? null,
  });
  tabsStore.getState().add(tab);
  uiStore.getState().set({ focusUrl: Date.now() });
  return tab.id;
}

/** Opens a history entry in a new unsaved tab with its stored response. */
export async function openHistoryEntry(historyId: number): Promise<void> {
  try {
    const detail = await api().historyGet(historyId);
    const { entry } = detail;
    const doc = normalizeRequest(detail.request);
    const item = entry.itemId ? workspaceStore.getState().items[entry.itemId] : undefined;
    const tab = blankRequestTab({
      name: entry.name || stripScheme(entry.url ?? doc.url),
      draft: doc,
      saved: doc,
      collectionId: item?.collectionId ?? null,
      parentId: item?.parentId ?? null,
      lastHistoryId: entry.id,
      lastExecId: detail.response?.execId ?? null,
    });
    const store = tabsStore.getState();
    store.add(tab);
    if (detail.response) {
      store.setResponse(tab.id, {
        status: 'done',
        meta: { ...detail.response, historyId: entry.id },
        restored: true,
      });
    } else if (entry.error) {
      store.setResponse(tab.id, {
        status: 'error',
        error: {
          kind: 'network',
          message: entry.error,
          timings: null,
          log: [],
          historyId: entry.id,
        },
      });
    }
  } catch (error) {
    fail('Cannot open the history entry: {error}', error);
  }
}

// ---------------------------------------------------------------- editing

/**
 * Changes a request tab's draft through `change`; a different document makes the tab permanent.
 * Does nothing while the tab is loading.
 */
export function editDraft(tabId: string, change: (draft: RequestData) => RequestData): void {
  const tab = requestTabOf(tabId);
  if (!tab || tab.loading) return;
  const next = change(tab.draft);
  if (next === tab.draft) return;
  tabsStore.getState().patch(tabId, { draft: next, preview: false });
}

/** Applies fields to a tab and makes it permanent (name edits, collection/folder/environment views). */
export function patchTab(tabId: string, patch: TabPatch): void {
  if (!tabById(tabId)) return;
  tabsStore.getState().patch(tabId, { ...patch, preview: false });
}

/**
 * A curl command pasted into the URL field replaces the draft, keeping its description, scripts
 * and examples count; true when it did, so the paste itself is dropped.
 */
export function pasteCurl(tabId: string, text: string): boolean {
  const tab = requestTabOf(tabId);
  if (!tab || tab.loading || !looksLikeCurl(text)) return false;
  const doc = parseCurl(text);
  if (!doc) return false;
  editDraft(tabId, (d) => ({
    ...doc,
    description: d.description,
    scripts: d.scripts,
    examples: d.examples,
  }));
  toast(t('Imported from cURL'), 'success');
  return true;
}

// ---------------------------------------------------------------- saving

function nameToWrite(tab: Tab): string {
  return tab.name.trim() || tab.savedName || t('Untitled');
}

/**
 * Saves a tab; true when it was written. An unsaved request opens the "Save request" dialog
 * instead and answers false.
 */
export async function saveTab(tabId: string): Promise<boolean> {
  const tab = tabById(tabId);
  if (!tab) return false;
  const name = nameToWrite(tab);
  const ws = workspaceStore.getState();
  try {
    switch (tab.kind) {
      case 'request': {
        if (tab.loading) return false;
        if (tab.itemId === null || !ws.items[tab.itemId]) {
          uiStore.getState().set({ saveTabId: tab.id });
          return false;
        }
        const draft = tab.draft;
        const summary = await api().saveRequest(tab.itemId, name, draft);
        workspaceStore.getState().upsertItem(summary);
        tabsStore.getState().patch(tab.id, { saved: draft, name, savedName: name });
        return true;
      }
      case 'folder': {
        const draft = tab.draft;
        const summary = await api().saveFolder(tab.itemId, name, draft);
        workspaceStore.getState().upsertItem(summary);
        tabsStore.getState().patch(tab.id, { saved: draft, name, savedName: name });
        return true;
      }
      case 'collection': {
        const draft = tab.draft;
        const record = await api().saveCollection(tab.collectionId, name, draft);
        workspaceStore.getState().upsertCollection(record);
        tabsStore.getState().patch(tab.id, { saved: draft, name, savedName: name });
        return true;
      }
      case 'environment': {
        const draft = tab.draft;
        const record = await api().saveEnvironment(
          tab.envId,
          tab.isGlobal ? 'Globals' : name,
          draft,
        );
        workspaceStore.getState().upsertEnvironment(record);
        tabsStore
          .getState()
          .patch(tab.id, { saved: draft, name: record.name, savedName: record.name });
        return true;
      }
    }
  } catch (error) {
    fail('Cannot save: {error}', error);
    return false;
  }
  return false;
}

/** Where the "Save request" dialog writes: a collection's top level or one of its folders. */
export interface SaveTarget {
  collectionId: string;
  folderId: string | null;
}

/**
 * Saves an unsaved request tab as a new request at `target`; the tab becomes that request.
 * Throws the back end's error (the dialog shows it and stays open).
 */
export async function saveRequestTo(
  tabId: string,
  target: SaveTarget,
  name: string,
): Promise<void> {
  const tab = requestTabOf(tabId);
  if (!tab) return;
  const draft = tab.draft;
  const summary = await api().createRequest(target.collectionId, target.folderId, name, draft);
  const ws = workspaceStore.getState();
  ws.upsertItem(summary);
  ws.expandTo(summary.id);
  ws.select(summary.id);
  tabsStore.getState().patch(tabId, {
    itemId: summary.id,
    collectionId: summary.collectionId,
    parentId: summary.parentId,
    name: summary.name,
    savedName: summary.name,
    saved: draft,
    preview: false,
  });
}

// ---------------------------------------------------------------- closing

/** Closes a tab, asking first when it has unsaved changes; true when it closed. */
export async function closeTab(tabId: string): Promise<boolean> {
  const tab = tabById(tabId);
  if (!tab) return true;
  if (isDirty(tab)) {
    tabsStore.getState().activate(tab.id);
    const answer = await confirm({
      title: t('Save changes to “{name}”?', { name: tab.name.trim() || tab.savedName }),
      message: t('Your changes will be lost if you close the tab without saving.'),
      buttons: [
        { label: t('Don’t save'), value: 'discard', kind: 'danger' },
        { label: t('Cancel'), value: 'cancel' },
        { label: t('Save'), value: 'save', kind: 'primary' },
      ],
    });
    if (answer === 'cancel') return false;
    if (answer === 'save' && !(await saveTab(tab.id))) return false;
    if (answer !== 'save' && answer !== 'discard') return false;
  }
  dropTab(tab.id);
  return true;
}

// Sends whose `send_request` has not answered yet.
const unanswered = new Set<string>();
const CANCEL_RETRY_MS = 50;

/**
 * Cancels an execution. A cancel that reaches the back end before the send has registered
 * finds nothing to flag, so it is repeated until the send answers or the flag is set.
 */
function cancelExecution(execId: string): void {
  const attempt = () => {
    api()
      .cancelRequest(execId)
      .then(
        (flagged) => {
          if (!flagged && unanswered.has(execId)) setTimeout(attempt, CANCEL_RETRY_MS);
        },
        () => {},
      );
  };
  attempt();
}

/** Removes a tab at once, cancelling a send still running in it. */
function dropTab(tabId: string): void {
  const response = tabsStore.getState().responses[tabId];
  if (response?.status === 'loading') cancelExecution(response.execId);
  tabsStore.getState().close(tabId);
}

/** Closes tabs one after another; stops at the first that stays open. */
export async function closeTabs(ids: readonly string[]): Promise<boolean> {
  for (const id of ids) {
    if (!(await closeTab(id))) return false;
  }
  return true;
}

// ---------------------------------------------------------------- preparing and sending

/** The variable scope at a location: active environment, the collection, the globals. */
export function scopeAt(collectionId: string | null): Scope {
  const ws = workspaceStore.getState();
  return createScope(
    scopeLayers({
      environment: activeEnvironment(ws),
      collection: collectionId ? ws.collections[collectionId] : null,
      globals: ws.globals,
    }),
  );
}

/** The outgoing request of a request tab with the current scope, settings and cookies. */
export function prepareTab(tab: Pick<RequestTab, 'draft' | 'collectionId' | 'parentId'>): Prepared {
  const ws = workspaceStore.getState();
  const s = settingsStore.getState();
  return prepare(
    tab.draft,
    scopeAt(tab.collectionId),
    authChainFor(tab.collectionId, tab.parentId, ws.items, ws.collections),
    {
      followRedirects: s.followRedirects,
      verifyTls: s.verifyTls,
      timeoutMs: s.timeoutMs,
      httpVersion: s.httpVersion,
      cookies: s.cookies,
      userAgent: s.userAgent,
      jar: cookieStore.getState().cookies,
    },
  );
}

/** Any failure of a send as an `HttpError`. */
export function normalizeSendError(error: unknown): HttpError {
  if (
    error &&
    typeof error === 'object' &&
    typeof (error as HttpError).kind === 'string' &&
    typeof (error as HttpError).message === 'string'
  ) {
    return error as HttpError;
  }
  return { kind: 'internal', message: errorText(error), timings: null, log: [], historyId: null };
}

function isCurrent(tabId: string, execId: string): boolean {
  const state = tabsStore.getState().responses[tabId];
  return state?.status === 'loading' && state.execId === execId;
}

/** Sends a request tab; only the newest send of a tab may write its response. */
export async function sendTab(tabId: string): Promise<void> {
  const tab = requestTabOf(tabId);
  if (!tab || tab.loading) return;
  if (!(tab.draft.url ?? '').trim()) {
    toast(t('Enter a URL first'), 'error');
    uiStore.getState().set({ focusUrl: Date.now() });
    return;
  }
  const store = tabsStore.getState();
  const previous = store.responses[tabId];
  if (previous?.status === 'loading') cancelExecution(previous.execId);

  const prepared = prepareTab(tab);
  const execId = uuid();
  store.setResponse(tabId, { status: 'loading', execId, startedAt: Date.now() });
  if (tab.preview) store.patch(tabId, { preview: false });

  unanswered.add(execId);
  try {
    const meta = await api().sendRequest(
      { ...prepared.request, execId },
      { itemId: tab.itemId, name: tab.name, request: tab.draft },
    );
    reloadCookiesAfterSend(meta.jar);
    if (isCurrent(tabId, execId)) {
      tabsStore.getState().setResponse(tabId, { status: 'done', meta, restored: false });
      tabsStore.getState().patch(tabId, { lastExecId: execId, lastHistoryId: meta.historyId });
    }
  } catch (failure) {
    const error = normalizeSendError(failure);
    if (isCurrent(tabId, execId)) {
      tabsStore.getState().setResponse(tabId, { status: 'error', error });
      tabsStore.getState().patch(tabId, { lastExecId: null, lastHistoryId: error.historyId });
    }
  } finally {
    unanswered.delete(execId);
    uiStore.getState().set({ historyVersion: Date.now() });
  }
}

/** Cancels the running send of a tab; its failure ("cancelled") then lands as usual. */
export function cancelTab(tabId: string): void {
  const state = tabsStore.getState().responses[tabId];
  if (state?.status === 'loading') cancelExecution(state.execId);
}

// ---------------------------------------------------------------- cURL out

/** The curl command of a request tab as it would be sent now. */
export function curlOf(tab: Pick<RequestTab, 'draft' | 'collectionId' | 'parentId'>): string {
  const { request } = prepareTab(tab);
  return generateCurl(request, {
    followRedirects: request.options.followRedirects,
    insecure: !request.options.verifyTls,
  });
}

/** Copy as cURL of a request tab. */
export async function copyTabAsCurl(tabId: string): Promise<void> {
  const tab = requestTabOf(tabId);
  if (!tab || tab.loading) return;
  if (await copyText(curlOf(tab))) toast(t('Copied as cURL'), 'success');
}

/** Copy as cURL of a saved request from the sidebar, with its collection's variables and auth. */
export async function copyRequestAsCurl(itemId: string): Promise<void> {
  try {
    const record = await api().getRequest(itemId);
    const text = curlOf({
      draft: normalizeRequest(record.data),
      collectionId: record.collectionId,
      parentId: record.parentId,
    });
    if (await copyText(text)) toast(t('Copied as cURL'), 'success');
  } catch (error) {
    fail('Cannot copy: {error}', error);
  }
}

// ---------------------------------------------------------------- changes made elsewhere

/** An item or collection was renamed: its tabs follow unless their name was edited. */
export function renamed(kind: 'item' | 'collection', id: string, name: string): void {
  const store = tabsStore.getState();
  const tabs = store.tabs.map((tab) => {
    const match =
      kind === 'item'
        ? (tab.kind === 'request' || tab.kind === 'folder') && tab.itemId === id
        : tab.kind === 'collection' && tab.collectionId === id;
    if (!match) return tab;
    return { ...tab, savedName: name, name: tab.name === tab.savedName ? name : tab.name };
  });
  if (tabs.some((tab, i) => tab !== store.tabs[i])) tabsStore.setState({ tabs });
}

/**
 * Items (and maybe a whole collection) were deleted: their tabs close without asking, except a
 * changed request, which stays open as an unsaved request so its draft is not lost.
 */
export function removed(itemIds: Iterable<string>, collectionId?: string | null): void {
  const doomed = new Set(itemIds);
  const store = tabsStore.getState();
  const toClose: string[] = [];
  const tabs = store.tabs.map((tab): Tab => {
    const inCollection =
      !!collectionId && 'collectionId' in tab && tab.collectionId === collectionId;
    if (tab.kind === 'request') {
      const deleted = tab.itemId !== null && (doomed.has(tab.itemId) || inCollection);
      if (deleted) {
        if (isDirty(tab)) return { ...tab, itemId: null, collectionId: null, parentId: null };
        toClose.push(tab.id);
        return tab;
      }
      if (inCollection) return { ...tab, collectionId: null, parentId: null };
      if (tab.parentId !== null && doomed.has(tab.parentId)) {
        // An unsaved request that came from a deleted folder keeps its collection only.
        return { ...tab, parentId: null };
      }
      return tab;
    }
    if (tab.kind === 'folder' && doomed.has(tab.itemId)) toClose.push(tab.id);
    else if (inCollection) toClose.push(tab.id);
    return tab;
  });
  if (tabs.some((tab, i) => tab !== store.tabs[i])) tabsStore.setState({ tabs });
  for (const id of toClose) dropTab(id);
}

/** After a move: tabs of moved items take their new location from the workspace store. */
export function moved(itemIds?: Iterable<string>): void {
  const only = itemIds ? new Set(itemIds) : null;
  const items = workspaceStore.getState().items;
  const store = tabsStore.getState();
  const tabs = store.tabs.map((tab): Tab => {
    if (tab.kind !== 'request' && tab.kind !== 'folder') return tab;
    if (tab.itemId === null || (only && !only.has(tab.itemId))) return tab;
    const item = items[tab.itemId];
    if (!item) return tab;
    if (item.collectionId === tab.collectionId && item.parentId === tab.parentId) return tab;
    return { ...tab, collectionId: item.collectionId, parentId: item.parentId } as Tab;
  });
  if (tabs.some((tab, i) => tab !== store.tabs[i])) tabsStore.setState({ tabs });
}

/** Another dialog saved an environment: unchanged tabs of it show the new variables. */
export function environmentSaved(record: EnvironmentRecord): void {
  const store = tabsStore.getState();
  const tabs = store.tabs.map((tab): Tab => {
    if (tab.kind !== 'environment' || tab.envId !== record.id || isDirty(tab)) return tab;
    return { ...tab, draft: record.variables, saved: record.variables };
  });
  if (tabs.some((tab, i) => tab !== store.tabs[i])) tabsStore.setState({ tabs });
}

/** Another dialog saved a collection: unchanged tabs of it show the new document. */
export function collectionSaved(record: CollectionRecord): void {
  const store = tabsStore.getState();
  const tabs = store.tabs.map((tab): Tab => {
    if (tab.kind !== 'collection' || tab.collectionId !== record.id || isDirty(tab)) return tab;
    const data = { ...defaultCollection(), ...(record.data ?? {}) };
    return { ...tab, draft: data, saved: data };
  });
  if (tabs.some((tab, i) => tab !== store.tabs[i])) tabsStore.setState({ tabs });
}

/** "Save as a copy": a new request next to the tab's one with the current draft, opened at once. */
export async function saveAsCopy(tabId: string): Promise<void> {
  const tab = requestTabOf(tabId);
  if (!tab || tab.itemId === null || tab.collectionId === null) return;
  const name = t('{name} Copy', { name: nameToWrite(tab) });
  try {
    const summary = await api().createRequest(tab.collectionId, tab.parentId, name, tab.draft);
    const ws = workspaceStore.getState();
    ws.upsertItem(summary);
    ws.expandTo(summary.id);
    ws.select(summary.id);
    await openRequest(summary.id, false);
    uiStore.getState().set({ focusUrl: Date.now() });
  } catch (error) {
    fail('Cannot create the request: {error}', error);
  }
}

/** Shows a saved request in the sidebar: its folders open, it selected, the collections section. */
export function showInSidebar(itemId: string): void {
  const ws = workspaceStore.getState();
  if (!ws.items[itemId]) return;
  ws.expandTo(itemId);
  ws.select(itemId);
  uiStore.getState().set({ section: 'collections' });
}
