import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setAdapter, type Adapter } from '../adapter';
import type {
  HttpError,
  ItemSummary,
  RequestRecord,
  ResponseMeta,
  Workspace,
} from '../adapter/types';
import { defaultBody, defaultCollection, defaultRequest } from '../logic/documents';
import { withParams, withUrl } from '../logic/params';
import {
  cancelTab,
  closeTab,
  closeTabs,
  editDraft,
  moved,
  newRequestTab,
  openCollection,
  openRequest,
  removed,
  renamed,
  saveRequestTo,
  saveTab,
  sendTab,
} from './tabActions';
import { INITIAL_TABS, isDirty, tabsStore, type RequestTab, type Tab } from './tabs';
import {
  flushTabs,
  restoreTabs,
  stopPersistingTabs,
  TABS_KV_KEY,
  tabValueKey,
  writeTabsOnLeave,
} from './tabsPersist';
import { INITIAL_UI, uiStore } from './ui';
import { EMPTY_WORKSPACE, workspaceStore } from './workspace';

const item = (
  id: string,
  parentId: string | null,
  kind: ItemSummary['kind'] = 'request',
  collectionId = 'c1',
): ItemSummary => ({
  id,
  collectionId,
  parentId,
  kind,
  name: id.toUpperCase(),
  sort: 0,
  method: kind === 'request' ? 'POST' : null,
  url: kind === 'request' ? `http://h/${id}` : null,
  auth: null,
});

// c1: f1 { r1, r2 }, r3; c2: r4
const snapshot: Workspace = {
  collections: [
    { id: 'c1', name: 'One', sort: 0, data: defaultCollection() },
    { id: 'c2', name: 'Two', sort: 1, data: defaultCollection() },
  ],
  items: [
    item('f1', null, 'folder'),
    item('r1', 'f1'),
    item('r2', 'f1'),
    item('r3', null),
    item('r4', null, 'request', 'c2'),
  ],
  environments: [],
};

const record = (id: string): RequestRecord => {
  const summary = snapshot.items.find((i) => i.id === id)!;
  return {
    id,
    collectionId: summary.collectionId,
    parentId: summary.parentId,
    name: summary.name,
    data: defaultRequest({ method: 'POST', url: `http://h/${id}` }),
  };
};

const meta = (execId: string, status: number, historyId: number): ResponseMeta => ({
  execId,
  status,
  statusText: 'OK',
  httpVersion: '1.1',
  headers: [],
  url: 'http://h/',
  remoteAddress: '127.0.0.1',
  timings: { dns: 0, tcp: 0, tls: 0, wait: 0, download: 0, redirect: 0, total: 1 },
  bodySize: 0,
  headersSize: 0,
  contentType: '',
  bodyKind: 'empty',
  charset: null,
  redirects: 0,
  log: [],
  logTruncated: false,
  historyId,
  jar: null,
});

let fake: Partial<Record<keyof Adapter, ReturnType<typeof vi.fn>>>;
let kv: Map<string, string>;

function useFake(overrides: Partial<Record<keyof Adapter, unknown>> = {}) {
  kv = new Map();
  fake = {
    getRequest: vi.fn(async (id: string) => record(id)),
    saveRequest: vi.fn(async (id: string, name: string) => ({
      ...snapshot.items.find((i) => i.id === id)!,
      name,
    })),
    createRequest: vi.fn(
      async (
        collectionId: string,
        parentId: string | null,
        name: string,
      ): Promise<ItemSummary> => ({
        ...item('new1', parentId, 'request', collectionId),
        name,
      }),
    ),
    cancelRequest: vi.fn(async () => true),
    sendRequest: vi.fn(),
    kvGet: vi.fn(async (key: string) => kv.get(key) ?? null),
    kvSet: vi.fn(async (key: string, value: string) => void kv.set(key, value)),
    kvDelete: vi.fn(async (key: string) => void kv.delete(key)),
    kvKeys: vi.fn(async (prefix: string) => [...kv.keys()].filter((k) => k.startsWith(prefix))),
    ...(overrides as object),
  };
  setAdapter(fake as unknown as Adapter);
}

beforeEach(() => {
  useFake();
  tabsStore.setState({ ...INITIAL_TABS });
  uiStore.setState({ ...INITIAL_UI });
  workspaceStore.setState({ ...EMPTY_WORKSPACE });
  workspaceStore.getState().apply(snapshot);
});

afterEach(() => {
  stopPersistingTabs();
  vi.useRealTimers();
  setAdapter(null);
});

const tabs = () => tabsStore.getState().tabs;
const requestTab = (id: string) => tabs().find((t) => t.id === id) as RequestTab;
const byItem = (itemId: string) =>
  tabs().find((t) => t.kind === 'request' && t.itemId === itemId) as RequestTab | undefined;
const answerConfirm = (value: string) => {
  const pending = uiStore.getState().confirm;
  if (!pending) throw new Error('no confirmation is open');
  pending.resolve(value);
};
const flush = () => new Promise((r) => setTimeout(r, 0));

describe('opening tabs', () => {
  it('single clicks leave one preview tab; an edited preview stays as a permanent tab', async () => {
    await openRequest('r1');
    await openRequest('r2');
    await openRequest('r3');
    expect(tabs().map((t) => (t as RequestTab).itemId)).toEqual(['r3']);
    expect(tabs()[0].preview).toBe(true);
    expect(tabsStore.getState().activeId).toBe(tabs()[0].id);

    await openRequest('r1');
    const first = byItem('r1')!;
    editDraft(first.id, (d) => withUrl(d, d.url + '?x=1'));
    await openRequest('r2');
    expect(tabs().map((t) => [(t as RequestTab).itemId, t.preview])).toEqual([
      ['r1', false],
      ['r2', true],
    ]);
  });

  it('reopening an open request activates it and a double click makes it permanent', async () => {
    await openRequest('r1');
    newRequestTab();
    await openRequest('r1', false);
    expect(tabs()).toHaveLength(2);
    expect(tabsStore.getState().activeId).toBe(byItem('r1')!.id);
    expect(byItem('r1')!.preview).toBe(false);
  });

  it('shows the summary while loading and the document after; a failure removes the tab', async () => {
    let release!: () => void;
    fake.getRequest!.mockImplementationOnce(
      (id: string) => new Promise((r) => (release = () => r(record(id)))),
    );
    const opening = openRequest('r1');
    const provisional = byItem('r1')!;
    expect(provisional.loading).toBe(true);
    expect(provisional.draft.method).toBe('POST');
    expect(isDirty(provisional)).toBe(false);
    release();
    await opening;
    expect(byItem('r1')!.loading).toBe(false);
    expect(byItem('r1')!.name).toBe('R1');

    fake.getRequest!.mockRejectedValueOnce('Not found: request');
    await openRequest('r2', false);
    expect(byItem('r2')).toBeUndefined();
    expect(uiStore.getState().toasts.map((t) => t.text)).toEqual([
      'Cannot open the request: Not found: request',
    ]);
  });

  it('a new request tab is unsaved, named, inserted after the active tab, and asks for focus', () => {
    const a = newRequestTab();
    const b = newRequestTab({ name: 'B' });
    tabsStore.getState().activate(a);
    const c = newRequestTab({ data: { method: 'PUT' } });
    expect(tabs().map((t) => t.id)).toEqual([a, c, b]);
    expect(requestTab(a).name).toBe('Untitled request');
    expect(requestTab(c).draft.method).toBe('PUT');
    expect(requestTab(c).draft.headers).toEqual([]);
    expect(requestTab(c).itemId).toBeNull();
    expect(uiStore.getState().focusUrl).toBeGreaterThan(0);
  });
});

describe('tabs store actions', () => {
  const tab = (id: string): Tab => ({ ...requestTabShape(), id, name: id, savedName: id }) as Tab;

  it('closing the active tab activates the one now at its place, else the new last', () => {
    const s = tabsStore.getState();
    for (const id of ['a', 'b', 'c']) s.add(tab(id));
    s.activate('b');
    s.close('b');
    expect(tabsStore.getState().activeId).toBe('c');
    s.close('c');
    expect(tabsStore.getState().activeId).toBe('a');
    s.close('a');
    expect(tabsStore.getState().activeId).toBeNull();
  });

  it('moves a tab, and setResponse without a state deletes it', () => {
    const s = tabsStore.getState();
    for (const id of ['a', 'b', 'c']) s.add(tab(id));
    s.move(0, 2);
    expect(tabs().map((t) => t.id)).toEqual(['b', 'c', 'a']);
    s.setResponse('a', { status: 'loading', execId: 'x', startedAt: 1 });
    s.setResponse('a');
    expect(tabsStore.getState().responses).toEqual({});
  });
});

function requestTabShape(): RequestTab {
  const doc = defaultRequest();
  return {
    kind: 'request',
    id: 'x',
    preview: false,
    name: 'x',
    savedName: 'x',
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
  };
}

describe('saving', () => {
  it('an unsaved request opens the save dialog; a saved one writes the trimmed name and draft', async () => {
    const id = newRequestTab();
    expect(await saveTab(id)).toBe(false);
    expect(uiStore.getState().saveTabId).toBe(id);

    await openRequest('r1', false);
    const t1 = byItem('r1')!;
    editDraft(t1.id, (d) => withParams(d, [{ key: 'q', value: '1', enabled: true }]));
    tabsStore.getState().patch(t1.id, { name: '  Renamed  ' });
    expect(await saveTab(t1.id)).toBe(true);
    const sent = fake.saveRequest!.mock.calls[0];
    expect(sent[0]).toBe('r1');
    expect(sent[1]).toBe('Renamed');
    expect(sent[2].url).toBe('http://h/r1?q=1');
    expect(isDirty(byItem('r1')!)).toBe(false);
    expect(byItem('r1')!.savedName).toBe('Renamed');
    expect(workspaceStore.getState().items.r1.name).toBe('Renamed');
  });

  it('a blank name falls back to the saved name; a failed save keeps the changes', async () => {
    await openRequest('r1', false);
    const t1 = byItem('r1')!;
    tabsStore.getState().patch(t1.id, { name: '   ' });
    fake.saveRequest!.mockRejectedValueOnce('Database error: disk full');
    expect(await saveTab(t1.id)).toBe(false);
    expect(isDirty(byItem('r1')!)).toBe(true);
    expect(uiStore.getState().toasts.at(-1)?.text).toBe('Cannot save: Database error: disk full');
    expect(await saveTab(t1.id)).toBe(true);
    expect(fake.saveRequest!.mock.calls[1][1]).toBe('R1');
  });

  it('saving to a folder turns the tab into that request and reveals it', async () => {
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/new'));
    await saveRequestTo(id, { collectionId: 'c1', folderId: 'f1' }, 'Fresh');
    expect(fake.createRequest!.mock.calls[0].slice(0, 3)).toEqual(['c1', 'f1', 'Fresh']);
    const tab = requestTab(id);
    expect([tab.itemId, tab.collectionId, tab.parentId, tab.name]).toEqual([
      'new1',
      'c1',
      'f1',
      'Fresh',
    ]);
    expect(isDirty(tab)).toBe(false);
    const ws = workspaceStore.getState();
    expect(ws.selectedId).toBe('new1');
    expect(ws.expanded).toMatchObject({ c1: true, f1: true });
  });
});

describe('closing', () => {
  it('asks for a changed tab: Cancel keeps it active, Don’t save drops it unwritten', async () => {
    const other = newRequestTab();
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/x'));
    tabsStore.getState().activate(other);

    const first = closeTab(id);
    expect(tabsStore.getState().activeId).toBe(id);
    expect(uiStore.getState().confirm?.title).toBe('Save changes to “Untitled request”?');
    expect(uiStore.getState().confirm?.buttons.map((b) => b.value)).toEqual([
      'discard',
      'cancel',
      'save',
    ]);
    answerConfirm('cancel');
    expect(await first).toBe(false);
    expect(requestTab(id)).toBeDefined();

    const second = closeTab(id);
    answerConfirm('discard');
    expect(await second).toBe(true);
    expect(requestTab(id)).toBeUndefined();
    expect(fake.saveRequest).not.toHaveBeenCalled();
  });

  it('Save on an unsaved request opens the dialog and keeps the tab', async () => {
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/x'));
    const closing = closeTab(id);
    answerConfirm('save');
    expect(await closing).toBe(false);
    expect(uiStore.getState().saveTabId).toBe(id);
    expect(requestTab(id)).toBeDefined();
  });

  it('closing several stops at the first refusal', async () => {
    const a = newRequestTab();
    const b = newRequestTab();
    const c = newRequestTab();
    editDraft(b, (d) => withUrl(d, 'http://h/b'));
    const closing = closeTabs([a, b, c]);
    await flush();
    answerConfirm('cancel');
    expect(await closing).toBe(false);
    expect(tabs().map((t) => t.id)).toEqual([b, c]);
  });

  it('cancels a running send of a closed tab', async () => {
    const id = newRequestTab();
    tabsStore.getState().setResponse(id, { status: 'loading', execId: 'e1', startedAt: 1 });
    expect(await closeTab(id)).toBe(true);
    expect(fake.cancelRequest).toHaveBeenCalledWith('e1');
    expect(tabsStore.getState().responses).toEqual({});
  });
});

describe('sending', () => {
  it('a blank URL sends nothing, tells the user and asks for the URL field', async () => {
    const id = newRequestTab();
    uiStore.setState({ focusUrl: 0 });
    await sendTab(id);
    expect(fake.sendRequest).not.toHaveBeenCalled();
    expect(uiStore.getState().toasts.map((t) => [t.text, t.kind])).toEqual([
      ['Enter a URL first', 'error'],
    ]);
    expect(uiStore.getState().focusUrl).toBeGreaterThan(0);
  });

  it('only the newest send writes the response; the first is cancelled', async () => {
    const pending: ((v: ResponseMeta | HttpError, fail?: boolean) => void)[] = [];
    fake.sendRequest!.mockImplementation(
      () =>
        new Promise((resolve, reject) =>
          pending.push((v, fail) => (fail ? reject(v) : resolve(v))),
        ),
    );
    await openRequest('r1');
    const id = byItem('r1')!.id;
    const first = sendTab(id);
    expect(byItem('r1')!.preview).toBe(false);
    const firstExec = fake.sendRequest!.mock.calls[0][0].execId;
    const second = sendTab(id);
    const secondExec = fake.sendRequest!.mock.calls[1][0].execId;
    expect(secondExec).not.toBe(firstExec);
    expect(fake.cancelRequest).toHaveBeenCalledWith(firstExec);

    pending[1](meta(secondExec, 202, 7));
    await second;
    pending[0](meta(firstExec, 200, 6));
    await first;
    const state = tabsStore.getState().responses[id];
    expect(state.status === 'done' && state.meta.status).toBe(202);
    expect([byItem('r1')!.lastExecId, byItem('r1')!.lastHistoryId]).toEqual([secondExec, 7]);
    expect(uiStore.getState().historyVersion).toBeGreaterThan(0);

    // The history input carries the draft; the request carries the execution id.
    const [req, history] = fake.sendRequest!.mock.calls[1];
    expect(req.url).toBe('http://h/r1');
    expect(history).toMatchObject({ itemId: 'r1', name: 'R1' });
    expect(history.request.url).toBe('http://h/r1');
  });

  it('a cancel that arrives before the send registered is repeated until it lands', async () => {
    let answer!: (e: unknown) => void;
    fake.sendRequest!.mockImplementationOnce(() => new Promise((_, reject) => (answer = reject)));
    fake.cancelRequest!.mockResolvedValueOnce(false).mockResolvedValueOnce(false);
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/x'));
    const sending = sendTab(id);
    cancelTab(id);
    await vi.waitFor(() => expect(fake.cancelRequest).toHaveBeenCalledTimes(3));
    answer({
      kind: 'cancelled',
      message: 'Request cancelled',
      timings: null,
      log: [],
      historyId: null,
    });
    await sending;
    await new Promise((r) => setTimeout(r, 120));
    // Once the send answered, nothing more is cancelled.
    expect(fake.cancelRequest).toHaveBeenCalledTimes(3);
  });

  it('a failure becomes an error state; anything but an HttpError is an internal error', async () => {
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/x'));
    fake.sendRequest!.mockRejectedValueOnce({
      kind: 'cancelled',
      message: 'Request cancelled',
      timings: null,
      log: [],
      historyId: null,
    });
    await sendTab(id);
    let state = tabsStore.getState().responses[id];
    expect(state.status === 'error' && state.error.kind).toBe('cancelled');

    fake.sendRequest!.mockRejectedValueOnce('Connection reset');
    await sendTab(id);
    state = tabsStore.getState().responses[id];
    expect(state).toEqual({
      status: 'error',
      error: {
        kind: 'internal',
        message: 'Connection reset',
        timings: null,
        log: [],
        historyId: null,
      },
    });
    expect(requestTab(id).lastExecId).toBeNull();
  });

  it('a response for a tab closed meanwhile is dropped', async () => {
    let resolve!: (m: ResponseMeta) => void;
    fake.sendRequest!.mockImplementationOnce(() => new Promise((r) => (resolve = r)));
    const id = newRequestTab();
    editDraft(id, (d) => withUrl(d, 'http://h/x'));
    const sending = sendTab(id);
    const closing = closeTab(id);
    answerConfirm('discard');
    expect(await closing).toBe(true);
    resolve(meta('whatever', 200, 1));
    await sending;
    expect(tabsStore.getState().responses).toEqual({});
    expect(tabs()).toEqual([]);
  });
});

describe('changes made elsewhere', () => {
  it('deleting a folder closes its clean tabs and detaches a changed request', async () => {
    await openRequest('r1', false);
    await openRequest('r2', false);
    await openRequest('r3', false);
    editDraft(byItem('r2')!.id, (d) => withUrl(d, 'http://h/changed'));
    const changedId = byItem('r2')!.id;
    removed(['f1', 'r1', 'r2']);
    expect(byItem('r1')).toBeUndefined();
    expect(byItem('r3')).toBeDefined();
    const detached = requestTab(changedId);
    expect([detached.itemId, detached.collectionId, detached.parentId]).toEqual([null, null, null]);
    expect(detached.draft.url).toBe('http://h/changed');
  });

  it('deleting a collection closes its clean tabs and unties unsaved requests from it', async () => {
    await openRequest('r4', false);
    const loose = newRequestTab({ collectionId: 'c2' });
    const elsewhere = newRequestTab({ collectionId: 'c1', parentId: 'f1' });
    removed(['r4'], 'c2');
    expect(byItem('r4')).toBeUndefined();
    expect(requestTab(loose).collectionId).toBeNull();
    expect(requestTab(elsewhere).collectionId).toBe('c1');
  });

  it('a rename reaches tabs whose name was not edited', async () => {
    await openRequest('r1', false);
    await openRequest('r2', false);
    tabsStore.getState().patch(byItem('r2')!.id, { name: 'Mine' });
    renamed('item', 'r1', 'First');
    renamed('item', 'r2', 'Second');
    expect([byItem('r1')!.name, byItem('r1')!.savedName]).toEqual(['First', 'First']);
    expect([byItem('r2')!.name, byItem('r2')!.savedName]).toEqual(['Mine', 'Second']);
  });

  it('a move gives the tabs of moved items their new place', async () => {
    await openRequest('r1', false);
    workspaceStore.getState().upsertItem({ ...item('r1', null, 'request', 'c2') });
    moved(['r1']);
    expect([byItem('r1')!.collectionId, byItem('r1')!.parentId]).toEqual(['c2', null]);
  });
});

/** Keys written since the last look, in order. */
const writtenKeys = () => fake.kvSet!.mock.calls.map((c) => c[0] as string);
const storedList = () => JSON.parse(kv.get(TABS_KV_KEY)!);
const storedValue = (id: string) => JSON.parse(kv.get(tabValueKey(id))!);
const tabValueKeys = () => [...kv.keys()].filter((k) => k !== TABS_KV_KEY).sort();

/** Restores into an empty store, as a fresh start of the page does. */
async function restart() {
  stopPersistingTabs();
  tabsStore.setState({ ...INITIAL_TABS });
  await restoreTabs();
}

describe('persistence', () => {
  it('reads the older form with every tab whole in "tabs": a deleted request comes back unsaved with its draft, gone folders are dropped', async () => {
    const draft = defaultRequest({ url: 'http://h/gone?a=1' });
    const stored = {
      tabs: [
        {
          ...requestTabShape(),
          id: 't1',
          itemId: 'deleted',
          collectionId: 'c1',
          draft,
          saved: draft,
        },
        { ...requestTabShape(), id: 't2', itemId: 'r1', collectionId: 'c1', parentId: 'f1' },
        { kind: 'folder', id: 't3', name: 'x', savedName: 'x', itemId: 'gone-folder' },
        { ...requestTabShape(), id: 't4', collectionId: 'gone-collection', parentId: 'f1' },
      ],
      activeId: 't1',
    };
    kv.set(TABS_KV_KEY, JSON.stringify(stored));
    await restoreTabs();
    const s = tabsStore.getState();
    expect(s.restored).toBe(true);
    expect(s.tabs.map((t) => t.id)).toEqual(['t1', 't2', 't4']);
    expect(s.activeId).toBe('t1');
    const t1 = requestTab('t1');
    expect([t1.itemId, t1.collectionId, t1.draft.url]).toEqual([null, null, 'http://h/gone?a=1']);
    expect(isDirty(t1)).toBe(true);
    expect(requestTab('t2').parentId).toBe('f1');
    expect([requestTab('t4').collectionId, requestTab('t4').parentId]).toEqual([null, null]);

    // The first write moves every tab to a value of its own, before the list that names it.
    await flushTabs();
    const keys = writtenKeys();
    expect(keys.at(-1)).toBe(TABS_KV_KEY);
    expect(keys.slice(0, -1).sort()).toEqual(['t1', 't2', 't4'].map(tabValueKey));
    expect(storedList().tabs.some((e: object) => 'draft' in e || 'saved' in e)).toBe(false);
    expect(storedValue('t1').draft.url).toBe('http://h/gone?a=1');

    const before = tabsStore.getState().tabs;
    await restart();
    expect(tabsStore.getState().tabs).toEqual(before);
    expect(tabsStore.getState().activeId).toBe('t1');
  });

  it('round trip: each tab keeps its value under its own key, written only when its draft or saved value changed', async () => {
    await restoreTabs();
    await openRequest('r1', false);
    await openRequest('r2', false);
    openCollection('c1', 'variables');
    const edited = byItem('r1')!.id;
    editDraft(edited, (d) => withUrl(d, 'http://h/r1?edited=1'));
    await flushTabs();
    const ids = tabs().map((t) => t.id);
    expect(tabValueKeys()).toEqual(ids.map(tabValueKey).sort());
    // A value is written once, and an unchanged tab stores one object for draft and saved.
    expect('saved' in storedValue(byItem('r2')!.id)).toBe(false);
    expect(storedValue(edited).saved.url).toBe('http://h/r1');

    const table: [string, () => void, string[]][] = [
      ['switching tabs', () => tabsStore.getState().activate(ids[0]), []],
      ['moving a tab', () => tabsStore.getState().move(0, 2), []],
      ['a panel chosen', () => tabsStore.getState().patch(ids[1], { panel: 'body' }), []],
      ['a name edited', () => tabsStore.getState().patch(ids[1], { name: 'Renamed' }), []],
      ['typing in a URL', () => editDraft(edited, (d) => withUrl(d, 'http://h/r1?x=2')), [edited]],
    ];
    for (const [what, change, values] of table) {
      fake.kvSet!.mockClear();
      change();
      await flushTabs();
      expect(writtenKeys(), what).toEqual([...values.map(tabValueKey), TABS_KV_KEY]);
    }

    const before = tabsStore.getState();
    await restart();
    const after = tabsStore.getState();
    expect(after.tabs).toEqual(before.tabs);
    expect(after.activeId).toBe(before.activeId);
    expect(isDirty(requestTab(edited))).toBe(true);
    expect(isDirty(tabs().find((t) => t.kind === 'collection')!)).toBe(false);
    // Nothing is rewritten after a restore until a tab changes.
    fake.kvSet!.mockClear();
    tabsStore.getState().activate(ids[2]);
    await flushTabs();
    expect(writtenKeys()).toEqual([TABS_KV_KEY]);
  });

  it('a listed tab whose value is missing or unreadable comes back as last saved, or not at all when nothing was saved', async () => {
    const entry = (id: string, extra: object) => {
      const { draft: _d, saved: _s, loading: _l, ...rest } = { ...requestTabShape(), id };
      return { ...rest, ...extra };
    };
    kv.set(
      TABS_KV_KEY,
      JSON.stringify({
        version: 2,
        tabs: [
          entry('kept', { itemId: 'r3', collectionId: 'c1' }),
          entry('missing', { itemId: 'r1', collectionId: 'c1', parentId: 'f1', name: 'Mine' }),
          entry('unreadable', { itemId: 'r2', collectionId: 'c1', parentId: 'f1' }),
          entry('unsaved', {}),
          entry('gone', { itemId: 'deleted' }),
          { kind: 'collection', id: 'coll', name: 'One', savedName: 'One', collectionId: 'c1' },
        ],
        activeId: 'unsaved',
      }),
    );
    kv.set(
      tabValueKey('kept'),
      JSON.stringify({ draft: defaultRequest({ url: 'http://h/mine' }) }),
    );
    kv.set(tabValueKey('unreadable'), '{"draft":');
    await restoreTabs();
    const s = tabsStore.getState();
    expect(s.tabs.map((t) => t.id)).toEqual(['kept', 'missing', 'unreadable', 'coll']);
    expect(s.activeId).toBe('kept');
    expect(requestTab('kept').draft.url).toBe('http://h/mine');
    const missing = requestTab('missing');
    expect([missing.draft.url, missing.saved.url, missing.name]).toEqual([
      'http://h/r1',
      'http://h/r1',
      'Mine',
    ]);
    expect(requestTab('unreadable').draft.url).toBe('http://h/r2');
    expect(tabs().find((t) => t.id === 'coll')!.draft).toEqual(defaultCollection());

    // Loading the saved request can fail too: the tab is left out rather than shown empty.
    tabsStore.setState({ ...INITIAL_TABS });
    fake.getRequest!.mockRejectedValueOnce(new Error('gone'));
    kv.delete(tabValueKey('kept'));
    await restoreTabs();
    expect(tabs().map((t) => t.id)).not.toContain('kept');
  });

  it('a closed tab loses its value only after the list stops naming it; values no list names are removed at the next start', async () => {
    await restoreTabs();
    const a = newRequestTab({ data: { url: 'http://h/a' } });
    const b = newRequestTab({ data: { url: 'http://h/b' } });
    await flushTabs();
    expect(tabValueKeys()).toEqual([a, b].map(tabValueKey).sort());

    tabsStore.getState().close(a);
    fake.kvSet!.mockRejectedValueOnce(new Error('disk full'));
    await flushTabs();
    // The stored list still names the closed tab: its value stays.
    expect(storedList().tabs.map((e: Tab) => e.id)).toEqual([a, b]);
    expect(kv.has(tabValueKey(a))).toBe(true);
    await flushTabs();
    expect(storedList().tabs.map((e: Tab) => e.id)).toEqual([b]);
    expect(kv.has(tabValueKey(a))).toBe(false);
    const order = fake.kvSet!.mock.invocationCallOrder.at(-1)!;
    expect(fake.kvDelete!.mock.invocationCallOrder[0]).toBeGreaterThan(order);

    // Left behind by a crash between the two writes.
    kv.set(tabValueKey('orphan'), JSON.stringify({ draft: defaultRequest() }));
    await restart();
    await flushTabs();
    expect(tabs().map((t) => t.id)).toEqual([b]);
    expect(tabValueKeys()).toEqual([tabValueKey(b)]);

    // A list that could not be read removes nothing: its drafts may still be named later.
    fake.kvDelete!.mockClear();
    fake.kvGet!.mockRejectedValueOnce(new Error('busy'));
    await restart();
    await flushTabs();
    expect(fake.kvDelete).not.toHaveBeenCalled();
    expect(kv.has(tabValueKey(b))).toBe(true);
  });

  it('unreadable stored tabs give none; changes are written once per quiet period, loading tabs left out', async () => {
    kv.set(TABS_KV_KEY, '{not json');
    await restoreTabs();
    expect(tabsStore.getState()).toMatchObject({ tabs: [], activeId: null, restored: true });

    vi.useFakeTimers();
    const a = newRequestTab();
    editDraft(a, (d) => withUrl(d, 'http://h/1'));
    editDraft(a, (d) => withUrl(d, 'http://h/12'));
    tabsStore.getState().add({ ...requestTabShape(), id: 'loading', loading: true });
    expect(fake.kvSet).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(399);
    expect(fake.kvSet).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(writtenKeys()).toEqual([tabValueKey(a), TABS_KV_KEY]);
    const written = storedList();
    expect(written.tabs.map((t: Tab) => t.id)).toEqual([a]);
    expect(storedValue(a).draft.url).toBe('http://h/12');
    expect(written.activeId).toBe('loading');
  });

  it('an unreadable list brings back the request drafts stored beside it as unsaved tabs, which then survive restarts', async () => {
    const draft = defaultRequest({ url: 'http://h/unsaved-work', method: 'PATCH' });
    kv.set(TABS_KV_KEY, '{not json');
    kv.set(tabValueKey('lost'), JSON.stringify({ draft, saved: defaultRequest() }));
    kv.set(tabValueKey('env'), JSON.stringify({ draft: [{ key: 'a', value: '1' }] }));
    kv.set(tabValueKey('broken'), '{"draft":');
    await restart();
    expect(tabs().map((t) => t.id)).toEqual(['lost']);
    const tab = tabs()[0] as RequestTab;
    expect(tab).toMatchObject({ itemId: null, name: 'Untitled request' });
    expect(tab.draft).toMatchObject({ url: 'http://h/unsaved-work', method: 'PATCH' });
    expect(tabsStore.getState().activeId).toBe('lost');

    // The recovered tab is written with a readable list, so the next start keeps its draft.
    await flushTabs();
    await restart();
    await flushTabs();
    expect(tabs().map((t) => t.id)).toEqual(['lost']);
    expect(storedValue('lost').draft.url).toBe('http://h/unsaved-work');
  });

  it('never has two writes in flight: the next one starts after the last ends, with the newest state', async () => {
    await restoreTabs();
    let finish!: () => void;
    fake.kvSet!.mockImplementationOnce(() => new Promise<void>((r) => (finish = r)));
    vi.useFakeTimers();
    const a = newRequestTab();
    await vi.advanceTimersByTimeAsync(400);
    expect(fake.kvSet).toHaveBeenCalledTimes(1);
    editDraft(a, (d) => withUrl(d, 'http://h/second'));
    await vi.advanceTimersByTimeAsync(400);
    editDraft(a, (d) => withUrl(d, 'http://h/third'));
    await vi.advanceTimersByTimeAsync(400);
    expect(fake.kvSet).toHaveBeenCalledTimes(1);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    const later = fake
      .kvSet!.mock.calls.slice(1)
      .filter((c) => c[0] === tabValueKey(a))
      .map((c) => JSON.parse(c[1]).draft.url);
    expect(later.at(-1)).toBe('http://h/third');
    expect(later.every((u) => u === 'http://h/third')).toBe(true);
    expect(storedValue(a).draft.url).toBe('http://h/third');
  });

  it('a large body the draft shares with its saved value is stored once, and comes back in both', async () => {
    // Large enough to be written out over several turns of the page.
    const raw = `[${'{"id":1,"name":"row \u2713"},'.repeat(40_000)}{}]`;
    fake.getRequest!.mockImplementation(async (id: string) => ({
      ...record(id),
      data: defaultRequest({
        method: 'POST',
        url: `http://h/${id}`,
        body: { ...defaultBody(), mode: 'raw', language: 'json', raw },
      }),
    }));
    await restoreTabs();
    await openRequest('r1', false);
    const id = byItem('r1')!.id;
    editDraft(id, (d) => withUrl(d, 'http://h/r1?typed=1'));
    await flushTabs();
    const text = kv.get(tabValueKey(id))!;
    // The body once, for the draft; the saved value names it instead.
    expect(text.split('row ✓').length - 1).toBe(40_000);
    const stored = JSON.parse(text);
    expect(stored.same).toContain('body');
    expect('body' in stored.saved).toBe(false);
    expect(stored.saved.url).toBe('http://h/r1');

    await restart();
    const tab = requestTab(id);
    expect([tab.draft.url, tab.saved.url]).toEqual(['http://h/r1?typed=1', 'http://h/r1']);
    expect([tab.draft.body.raw === raw, tab.saved.body.raw === raw]).toEqual([true, true]);
    expect(isDirty(tab)).toBe(true);
    // Typed back to what was saved, the tab is clean again: nothing of the saved value was lost.
    editDraft(id, (d) => withUrl(d, 'http://h/r1'));
    expect(isDirty(requestTab(id))).toBe(false);

    // A body edited in the draft is stored in both, each as it is.
    editDraft(id, (d) => ({ ...d, body: { ...d.body, raw: '[]' } }));
    await flushTabs();
    const both = JSON.parse(kv.get(tabValueKey(id))!);
    expect(both.draft.body.raw).toBe('[]');
    expect(both.saved.body.raw === raw).toBe(true);
    expect(both.same ?? []).not.toContain('body');
    await restart();
    expect(requestTab(id).draft.body.raw).toBe('[]');
    expect(requestTab(id).saved.body.raw === raw).toBe(true);
  });

  it('flushTabs writes a pending change at once, without waiting for the pause', async () => {
    await restoreTabs();
    vi.useFakeTimers();
    const a = newRequestTab({ data: { url: 'http://h/now' } });
    await flushTabs();
    expect(writtenKeys()).toEqual([tabValueKey(a), TABS_KV_KEY]);
    // The pause that was pending does not write again.
    await vi.advanceTimersByTimeAsync(1000);
    expect(fake.kvSet).toHaveBeenCalledTimes(2);
  });
});

describe('writing as the page goes', () => {
  /** A browser that finishes what it is handed after the page has gone, up to `budget` chars. */
  function leavingBrowser(budget: number) {
    let left = budget;
    const sent: string[] = [];
    fake.kvSetOnLeave = vi.fn((key: string, value: string) => {
      if (value.length > left) return false;
      left -= value.length;
      sent.push(key);
      kv.set(key, value);
      return true;
    });
    return sent;
  }

  it('hands what the pause still holds to the browser, values before the list, and a restart finds it', async () => {
    await restoreTabs();
    await openRequest('r1', false);
    const edited = byItem('r1')!.id;
    await flushTabs();
    const sent = leavingBrowser(64 * 1024);

    // Nothing waits: nothing is sent.
    writeTabsOnLeave();
    expect(sent).toEqual([]);

    // Typed, a new tab opened, and the page closed within the pause.
    editDraft(edited, (d) => withUrl(d, 'http://h/r1?typed=1'));
    const fresh = newRequestTab({ data: { url: 'http://h/new' } });
    writeTabsOnLeave();
    expect(sent).toEqual([tabValueKey(edited), tabValueKey(fresh), TABS_KV_KEY]);

    await restart();
    expect(requestTab(edited).draft.url).toBe('http://h/r1?typed=1');
    expect(requestTab(fresh).draft.url).toBe('http://h/new');
    expect(tabsStore.getState().activeId).toBe(fresh);
  });

  it('a hidden page writes only what waits: nothing for no change, the change when one waits', async () => {
    await restoreTabs();
    const id = newRequestTab({ data: { url: 'http://h/hidden' } });
    await flushTabs();
    fake.kvSet!.mockClear();
    await flushTabs(true);
    expect(writtenKeys()).toEqual([]);
    editDraft(id, (d) => withUrl(d, 'http://h/hidden?typed=1'));
    await flushTabs(true);
    expect(writtenKeys()).toEqual([tabValueKey(id), TABS_KV_KEY]);
  });

  it('a value too large to hand over keeps back the list that would name it', async () => {
    await restoreTabs();
    await openRequest('r1', false);
    await flushTabs();
    const before = kv.get(TABS_KV_KEY);
    const sent = leavingBrowser(4096);
    const small = byItem('r1')!.id;
    editDraft(small, (d) => withUrl(d, 'http://h/r1?small=1'));
    const large = newRequestTab({ data: { url: 'http://h/' + 'x'.repeat(8192) } });
    writeTabsOnLeave();
    // The small value went; the list does not name a tab whose value never arrived.
    expect(sent).toEqual([tabValueKey(small)]);
    expect(kv.get(TABS_KV_KEY)).toBe(before);
    expect(kv.has(tabValueKey(large))).toBe(false);
  });
});
