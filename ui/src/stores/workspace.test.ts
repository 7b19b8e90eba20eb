import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultCollection } from '../logic/documents';
import type { EnvironmentRecord, ItemSummary, Workspace } from '../adapter/types';
import { createUiStore } from './ui';
import { persistUiState, restoreUiState } from './uiState';
import {
  activeEnvironment,
  ancestors,
  authChainOf,
  breadcrumb,
  createWorkspaceStore,
  scopeOf,
  subtreeIds,
} from './workspace';

const item = (
  id: string,
  collectionId: string,
  parentId: string | null,
  sort: number,
  kind: ItemSummary['kind'] = 'folder',
): ItemSummary => ({
  id,
  collectionId,
  parentId,
  kind,
  name: id.toUpperCase(),
  sort,
  method: kind === 'request' ? 'GET' : null,
  url: kind === 'request' ? '/' : null,
  auth: null,
});

const env = (id: string, isGlobal = false): EnvironmentRecord => ({
  id,
  name: id,
  isGlobal,
  sort: isGlobal ? -1 : 0,
  variables: [],
});

// c1: f1 { f2 { r1 }, r2 }, r3 at the top; c2: r4.
const snapshot: Workspace = {
  collections: [
    { id: 'c2', name: 'Second', sort: 1, data: defaultCollection() },
    { id: 'c1', name: 'First', sort: 0, data: defaultCollection() },
  ],
  items: [
    item('r3', 'c1', null, 0, 'request'),
    item('f1', 'c1', null, 1),
    item('r2', 'c1', 'f1', 1, 'request'),
    item('f2', 'c1', 'f1', 0),
    item('r1', 'c1', 'f2', 0, 'request'),
    item('r4', 'c2', null, 0, 'request'),
  ],
  environments: [env('globals', true), env('dev'), env('prod')],
};

function loaded() {
  const store = createWorkspaceStore(() => ({ loadWorkspace: async () => snapshot }));
  store.getState().apply(snapshot);
  return store;
}

describe('workspace store', () => {
  it('builds the order, the children by parent key and splits off the globals', () => {
    const s = loaded().getState();
    expect(s.collectionOrder).toEqual(['c1', 'c2']);
    expect(s.children).toEqual({
      'c:c1': ['r3', 'f1'],
      f1: ['f2', 'r2'],
      f2: ['r1'],
      'c:c2': ['r4'],
    });
    expect(s.globals?.id).toBe('globals');
    expect(s.environments.map((e) => e.id)).toEqual(['dev', 'prod']);
  });

  it('keeps the active environment across a reload only while it exists', () => {
    const store = loaded();
    store.getState().setActiveEnv('prod');
    store.getState().apply(snapshot);
    expect(store.getState().activeEnvId).toBe('prod');
    store.getState().apply({ ...snapshot, environments: [env('globals', true), env('dev')] });
    expect(store.getState().activeEnvId).toBeNull();
  });

  it('removes an item with its whole subtree and a collection with all its items', () => {
    const store = loaded();
    store.getState().removeItem('f1');
    expect(Object.keys(store.getState().items).sort()).toEqual(['r3', 'r4']);
    expect(store.getState().children['f1']).toBeUndefined();
    store.getState().removeCollection('c2');
    expect(Object.keys(store.getState().items)).toEqual(['r3']);
    expect(store.getState().collectionOrder).toEqual(['c1']);
  });

  it('upserts environments by id, the global one into globals, and clears a removed active one', () => {
    const store = loaded();
    store.getState().upsertEnvironment({ ...env('dev'), name: 'Development' });
    store.getState().upsertEnvironment(env('stage'));
    store.getState().upsertEnvironment({ ...env('globals', true), name: 'G' });
    const s = store.getState();
    expect(s.environments.map((e) => e.name)).toEqual(['Development', 'prod', 'stage']);
    expect(s.globals?.name).toBe('G');
    store.getState().setActiveEnv('stage');
    store.getState().removeEnvironment('stage');
    expect(store.getState().activeEnvId).toBeNull();
  });

  it('replaces the items and rebuilds the children; an upsert moves an item between parents', () => {
    const store = loaded();
    store
      .getState()
      .setItems([
        item('b', 'c1', null, 5, 'request'),
        item('a', 'c1', null, 2, 'request'),
        item('tie1', 'c1', null, 7, 'request'),
        item('tie2', 'c1', null, 7, 'request'),
      ]);
    expect(store.getState().children).toEqual({ 'c:c1': ['a', 'b', 'tie1', 'tie2'] });
    expect(store.getState().items['f1']).toBeUndefined();

    store.getState().upsertItem(item('f9', 'c1', null, 1));
    store.getState().upsertItem({ ...item('b', 'c1', 'f9', 0, 'request') });
    expect(store.getState().children).toEqual({
      'c:c1': ['f9', 'a', 'tie1', 'tie2'],
      f9: ['b'],
    });
    store.getState().removeItem('f9');
    expect(Object.keys(store.getState().items).sort()).toEqual(['a', 'tie1', 'tie2']);
  });

  it('appends a new collection to the order and keeps the place of an updated one', () => {
    const store = loaded();
    store
      .getState()
      .upsertCollection({ id: 'c3', name: 'Third', sort: 0, data: defaultCollection() });
    store
      .getState()
      .upsertCollection({ id: 'c1', name: 'Renamed', sort: 9, data: defaultCollection() });
    expect(store.getState().collectionOrder).toEqual(['c1', 'c2', 'c3']);
    expect(store.getState().collections['c1'].name).toBe('Renamed');
    store.getState().setCollectionOrder(['c3', 'c1', 'c2']);
    expect(store.getState().collectionOrder).toEqual(['c3', 'c1', 'c2']);
  });

  it('reads the auth chain and the variable scope of a location', () => {
    const store = loaded();
    const withVars = (e: EnvironmentRecord, key: string, value: string) => ({
      ...e,
      variables: [{ key, value, enabled: true }],
    });
    store.getState().upsertEnvironment(withVars(env('dev'), 'host', 'dev.local'));
    store.getState().upsertEnvironment(withVars(env('globals', true), 'host', 'global.local'));
    expect(authChainOf(store.getState(), 'c1', 'f2').map((e) => e.id)).toEqual(['f2', 'f1', 'c1']);
    expect(scopeOf(store.getState(), 'c1').get('host')?.value).toBe('global.local');
    store.getState().setActiveEnv('dev');
    expect(activeEnvironment(store.getState())?.id).toBe('dev');
    expect(scopeOf(store.getState(), 'c1').get('host')?.value).toBe('dev.local');
  });

  it('expands the way to an item and reads ancestors, breadcrumbs and subtrees', () => {
    const store = loaded();
    store.getState().expandTo('r1');
    expect(store.getState().expanded).toEqual({ c1: true, f1: true, f2: true });
    store.getState().toggle('f2');
    expect(store.getState().expanded).toEqual({ c1: true, f1: true });
    const s = store.getState();
    expect(ancestors(s, 'r1').map((i) => i.id)).toEqual(['f2', 'f1']);
    expect(breadcrumb(s, 'c1', 'f2')).toEqual(['First', 'F1', 'F2']);
    expect(subtreeIds(s, 'f1').sort()).toEqual(['f1', 'f2', 'r1', 'r2']);
  });
});

describe('ui state in kv "ui"', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup(stored: string | null, writesArrive = true) {
    const writes: string[] = [];
    const leaveWrites: [string, string][] = [];
    const adapter = {
      kvGet: async () => stored,
      kvSet: (_: string, value: string) => {
        writes.push(value);
        return writesArrive ? Promise.resolve() : new Promise<void>(() => {});
      },
      kvSetOnLeave: (key: string, value: string) => {
        leaveWrites.push([key, value]);
        return true;
      },
    };
    const deps = { adapter: () => adapter, workspace: loaded(), ui: createUiStore() };
    return { deps, writes, leaveWrites };
  }

  it('restores without deleted nodes or a deleted active environment', async () => {
    const { deps } = setup(
      JSON.stringify({
        expanded: { c1: true, f1: true, gone: true },
        activeEnvId: 'deleted',
        section: 'history',
      }),
    );
    await restoreUiState(deps);
    expect(deps.workspace.getState().expanded).toEqual({ c1: true, f1: true });
    expect(deps.workspace.getState().activeEnvId).toBeNull();
    expect(deps.ui.getState().section).toBe('history');
  });

  it.each([['not json'], ['[1]'], ['{"section":"elsewhere","expanded":7}']])(
    'ignores an unreadable value %s',
    async (stored) => {
      const { deps } = setup(stored);
      await restoreUiState(deps);
      expect(deps.ui.getState().section).toBe('collections');
      expect(deps.workspace.getState().expanded).toEqual({});
    },
  );

  it('writes the three values once after a burst of changes, and only from then on', async () => {
    const { deps, writes } = setup(null);
    deps.workspace.getState().setExpanded('c1', true);
    const persist = persistUiState(deps);
    deps.workspace.getState().setExpanded('f1', true);
    deps.workspace.getState().setActiveEnv('dev');
    deps.ui.getState().set({ section: 'environments' });
    deps.ui.getState().set({ paletteOpen: true });
    await vi.advanceTimersByTimeAsync(399);
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes.map((w) => JSON.parse(w))).toEqual([
      { expanded: { c1: true, f1: true }, activeEnvId: 'dev', section: 'environments' },
    ]);
    deps.ui.getState().set({ paletteOpen: false });
    await vi.runAllTimersAsync();
    expect(writes).toHaveLength(1);
    persist.stop();
  });

  it.each([
    ['nothing changed since the restore', false, true, false],
    ['a change still waiting for its timer', true, null, true],
    ['a change stored before the page went', true, true, false],
    ['a change whose write was begun and never answered', true, false, true],
  ])(
    'hands the state over as the page goes only when not known stored: %s',
    async (_, change, writeArrives, handed) => {
      const { deps, leaveWrites } = setup(null, writeArrives !== false);
      deps.workspace.getState().setExpanded('c1', true);
      const persist = persistUiState(deps);
      if (change) deps.workspace.getState().setExpanded('f1', true);
      if (writeArrives !== null) await vi.advanceTimersByTimeAsync(400);
      persist.writeOnLeave();
      persist.writeOnLeave();
      expect(leaveWrites.map(([key, value]) => [key, JSON.parse(value)])).toEqual(
        handed
          ? [
              [
                'ui',
                { expanded: { c1: true, f1: true }, activeEnvId: null, section: 'collections' },
              ],
            ]
          : [],
      );
      persist.stop();
    },
  );
});
