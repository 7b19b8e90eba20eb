import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setAdapter, type Adapter } from '../adapter';
import type { EnvironmentRecord } from '../adapter/types';
import { defaultCollection } from '../logic/documents';
import type { Variable } from '../logic/types';
import {
  checkCollectionVariables,
  defineFromTooltip,
  defineVariables,
  deleteEnvironment,
  duplicateEnvironment,
  exportEnvironment,
  renameEnvironment,
  toggleActiveEnvironment,
} from './environmentOps';
import { newRequestTab, openEnvironment } from './tabActions';
import { INITIAL_TABS, tabsStore, type EnvironmentTab } from './tabs';
import { INITIAL_UI, uiStore } from './ui';
import { EMPTY_WORKSPACE, workspaceStore } from './workspace';

const env = (id: string, name: string, variables: Variable[] = []): EnvironmentRecord => ({
  id,
  name,
  isGlobal: false,
  sort: 0,
  variables,
});

/** Records every adapter call; each operation answers from `answers` or with null. */
function fakeAdapter(answers: Partial<Record<keyof Adapter, (...args: never[]) => unknown>> = {}) {
  const calls: [string, ...unknown[]][] = [];
  setAdapter(
    new Proxy(
      {},
      {
        get(_, name: string) {
          if (name === 'isDesktop') return true;
          return async (...args: unknown[]) => {
            calls.push([name, ...args]);
            const answer = answers[name as keyof Adapter] as
              ((...a: unknown[]) => unknown) | undefined;
            return answer ? answer(...args) : null;
          };
        },
      },
    ) as Adapter,
  );
  return calls;
}

/** The back end's save: echoes what it was given as the stored record. */
const echoSave = (id: string, name: string, variables: Variable[]) => ({
  ...(id === 'globals' ? { isGlobal: true } : { isGlobal: false }),
  id,
  name,
  sort: 0,
  variables,
});

function answerDialogs(confirmValue: string | null, promptValue?: string | null) {
  return uiStore.subscribe((state) => {
    if (state.confirm && confirmValue !== null) state.confirm.resolve(confirmValue);
    if (state.prompt && promptValue !== undefined) state.prompt.resolve(promptValue);
  });
}

const envTab = (envId: string) =>
  tabsStore.getState().tabs.find((x) => x.kind === 'environment' && x.envId === envId) as
    EnvironmentTab | undefined;

let stop: (() => void) | null = null;

beforeEach(() => {
  uiStore.setState({ ...INITIAL_UI });
  tabsStore.setState({ ...INITIAL_TABS });
  workspaceStore.setState({ ...EMPTY_WORKSPACE });
  workspaceStore.getState().apply({
    collections: [
      {
        id: 'c1',
        name: 'Shop',
        sort: 0,
        data: {
          ...defaultCollection(),
          variables: [{ key: 'page', value: '1', enabled: true }],
        },
      },
    ],
    items: [],
    environments: [
      env('dev', 'Dev', [
        { key: 'baseUrl', value: 'http://dev', enabled: true },
        { key: 'token', value: 'old', enabled: false, secret: true },
      ]),
      env('prod', 'Prod'),
      { id: 'globals', name: 'Globals', isGlobal: true, sort: 0, variables: [] },
    ],
  });
});

afterEach(() => {
  stop?.();
  stop = null;
});

describe('deleting an environment', () => {
  it('after confirming: clears it as the active one and closes its tab even with changes', async () => {
    const calls = fakeAdapter();
    workspaceStore.getState().setActiveEnv('dev');
    openEnvironment('dev');
    const tab = envTab('dev')!;
    tabsStore.getState().patch(tab.id, { draft: [], name: 'edited' });
    stop = answerDialogs('delete');
    await deleteEnvironment('dev');
    expect(calls).toEqual([['deleteEnvironment', 'dev']]);
    expect(workspaceStore.getState().activeEnvId).toBeNull();
    expect(workspaceStore.getState().environments.map((e) => e.id)).toEqual(['prod']);
    expect(envTab('dev')).toBeUndefined();
    expect(uiStore.getState().confirm).toBeNull();
  });

  it('asks with the number of variables and does nothing when cancelled', async () => {
    const calls = fakeAdapter();
    let message = '';
    stop = uiStore.subscribe((s) => {
      if (s.confirm) {
        message = `${s.confirm.title} ${s.confirm.message}`;
        s.confirm.resolve('cancel');
      }
    });
    await deleteEnvironment('dev');
    expect(message).toBe(
      'Delete environment “Dev”? 2 variables will be deleted. This cannot be undone.',
    );
    expect(calls).toEqual([]);
    expect(workspaceStore.getState().environments).toHaveLength(2);
  });

  it('a refusal of the back end is reported and keeps everything', async () => {
    fakeAdapter({
      deleteEnvironment: () => {
        throw 'database is locked';
      },
    });
    stop = answerDialogs('delete');
    await deleteEnvironment('prod');
    expect(workspaceStore.getState().environments).toHaveLength(2);
    expect(uiStore.getState().toasts.map((x) => [x.kind, x.text])).toEqual([
      ['error', 'Cannot delete: database is locked'],
    ]);
  });
});

describe('renaming and duplicating', () => {
  it('rename saves the current variables under the trimmed name and renames every tab of it', async () => {
    const calls = fakeAdapter({ saveEnvironment: echoSave });
    openEnvironment('dev');
    const tab = envTab('dev')!;
    tabsStore.getState().patch(tab.id, { name: 'typed but unsaved' });
    stop = answerDialogs(null, '  Staging  ');
    await renameEnvironment('dev');
    expect(calls[0][0]).toBe('saveEnvironment');
    expect(calls[0].slice(1, 3)).toEqual(['dev', 'Staging']);
    expect((calls[0][3] as Variable[]).map((v) => v.key)).toEqual(['baseUrl', 'token']);
    expect(workspaceStore.getState().environments[0].name).toBe('Staging');
    expect([envTab('dev')!.name, envTab('dev')!.savedName]).toEqual(['Staging', 'Staging']);
  });

  it('an empty answer renames nothing', async () => {
    const calls = fakeAdapter({ saveEnvironment: echoSave });
    stop = answerDialogs(null, '   ');
    await renameEnvironment('dev');
    expect(calls).toEqual([]);
  });

  it('duplicate creates "{name} Copy" with the same variables and adds it', async () => {
    const calls = fakeAdapter({
      createEnvironment: (name: string, variables: Variable[]) => env('copy', name, variables),
    });
    await duplicateEnvironment('dev');
    expect(calls[0][1]).toBe('Dev Copy');
    expect(calls[0][2]).toEqual(workspaceStore.getState().environments[0].variables);
    expect(workspaceStore.getState().environments.map((e) => e.name)).toEqual([
      'Dev',
      'Prod',
      'Dev Copy',
    ]);
  });
});

describe('exporting', () => {
  it.each([
    ['dev', 'Dev.environment.json'],
    ['globals', 'Globals.globals.json'],
  ])('%s proposes %s and exports to the chosen path', async (id, fileName) => {
    const calls = fakeAdapter({ pickSavePath: () => '/tmp/out.json' });
    await exportEnvironment(id);
    expect(calls[0][0]).toBe('pickSavePath');
    expect(calls[0][1]).toMatchObject({
      title: 'Export environment',
      defaultPath: fileName,
      filters: [{ name: 'Environment (JSON)', extensions: ['json'] }],
    });
    expect(calls[1]).toEqual(['exportEnvironment', id, '/tmp/out.json']);
    expect(uiStore.getState().toasts.at(-1)?.kind).toBe('success');
  });

  it('a cancelled save dialog exports nothing', async () => {
    const calls = fakeAdapter({ pickSavePath: () => null });
    await exportEnvironment('dev');
    expect(calls.map((c) => c[0])).toEqual(['pickSavePath']);
  });
});

describe('the active environment', () => {
  it('toggles on and off', () => {
    toggleActiveEnvironment('prod');
    expect(workspaceStore.getState().activeEnvId).toBe('prod');
    toggleActiveEnvironment('dev');
    expect(workspaceStore.getState().activeEnvId).toBe('dev');
    toggleActiveEnvironment('dev');
    expect(workspaceStore.getState().activeEnvId).toBeNull();
  });
});

describe('defining variables', () => {
  const rows: Variable[] = [
    { key: 'token', value: 'new', enabled: true, secret: false },
    { key: 'userId', value: '7', enabled: true, secret: false },
  ];

  it('into an environment: merges, updates the store and its unchanged tab', async () => {
    const calls = fakeAdapter({ saveEnvironment: echoSave });
    openEnvironment('dev');
    const message = await defineVariables({ kind: 'environment', id: 'dev' }, rows);
    expect(message).toBe('Added 2 variables to “Dev”');
    const written = calls[0][3] as Variable[];
    expect(written).toEqual([
      { key: 'baseUrl', value: 'http://dev', enabled: true },
      { key: 'token', value: 'new', enabled: true, secret: true },
      { key: 'userId', value: '7', enabled: true, secret: false },
    ]);
    expect(workspaceStore.getState().environments[0].variables).toEqual(written);
    expect(envTab('dev')!.draft).toEqual(written);
  });

  it('into an environment whose tab has changes: the tab keeps its draft', async () => {
    fakeAdapter({ saveEnvironment: echoSave });
    openEnvironment('dev');
    const tab = envTab('dev')!;
    const draft = [{ key: 'mine', value: 'x', enabled: true }];
    tabsStore.getState().patch(tab.id, { draft });
    await defineVariables({ kind: 'environment', id: 'dev' }, rows);
    expect(envTab('dev')!.draft).toEqual(draft);
  });

  it('into a new environment: creates it with the rows and makes it active', async () => {
    const calls = fakeAdapter({
      createEnvironment: (name: string, variables: Variable[]) => env('new', name, variables),
    });
    const message = await defineVariables({ kind: 'new', name: ' Local ' }, rows.slice(0, 1));
    expect(calls[0]).toEqual(['createEnvironment', 'Local', rows.slice(0, 1)]);
    expect(workspaceStore.getState().activeEnvId).toBe('new');
    expect(message).toBe('Added 1 variable to the new environment “Local” (now active)');
  });

  it('into the globals and into the collection', async () => {
    const calls = fakeAdapter({
      saveEnvironment: echoSave,
      saveCollection: (id: string, name: string, data: unknown) => ({ id, name, sort: 0, data }),
    });
    expect(await defineVariables({ kind: 'globals' }, rows)).toBe('Added 2 variables to globals');
    expect(workspaceStore.getState().globals!.variables).toEqual(rows);
    expect(await defineVariables({ kind: 'collection', id: 'c1' }, rows.slice(1))).toBe(
      'Added 1 variable to the collection “Shop”',
    );
    expect(calls[1].slice(0, 3)).toEqual(['saveCollection', 'c1', 'Shop']);
    expect(workspaceStore.getState().collections.c1.data.variables.map((v) => v.key)).toEqual([
      'page',
      'userId',
    ]);
  });

  it('a failure throws and leaves the store as it was', async () => {
    fakeAdapter({
      saveEnvironment: () => {
        throw 'disk full';
      },
    });
    await expect(defineVariables({ kind: 'environment', id: 'dev' }, rows)).rejects.toBe(
      'disk full',
    );
    expect(workspaceStore.getState().environments[0].variables).toHaveLength(2);
  });
});

describe('checking a collection for undefined variables', () => {
  const usage = [
    { name: 'baseUrl', count: 3, items: 2 },
    { name: 'page', count: 1, items: 1 },
    { name: 'token', count: 2, items: 2 },
    { name: 'userId', count: 5, items: 4 },
  ];

  it('opens the dialog with the names nothing defines and their uses', async () => {
    fakeAdapter({ variableUsage: () => usage });
    workspaceStore.getState().setActiveEnv('dev');
    await checkCollectionVariables('c1');
    // token is a disabled row of the active environment, so it does not count as defined.
    expect(uiStore.getState().defineVars).toEqual({
      names: [
        { name: 'token', uses: 2 },
        { name: 'userId', uses: 4 },
      ],
      collectionId: 'c1',
      source: 'used in “Shop”',
    });
  });

  it('only notifies when everything resolves', async () => {
    fakeAdapter({ variableUsage: () => usage.slice(1, 2) });
    await checkCollectionVariables('c1');
    expect(uiStore.getState().defineVars).toBeNull();
    expect(uiStore.getState().toasts.map((x) => [x.kind, x.text])).toEqual([
      ['success', 'All variables used in “Shop” are defined'],
    ]);
  });

  it('reports a failure', async () => {
    fakeAdapter({
      variableUsage: () => {
        throw 'Not found: collection c1';
      },
    });
    await checkCollectionVariables('c1');
    expect(uiStore.getState().toasts.at(-1)?.text).toBe(
      'Cannot check the variables: Not found: collection c1',
    );
  });
});

describe('"Define…" in a tooltip', () => {
  it.each([
    ['a request tab of a collection', () => newRequestTab({ collectionId: 'c1' }), 'c1'],
    ['a request tab outside any collection', () => newRequestTab(), null],
    ['an environment tab', () => openEnvironment('dev'), null],
    ['no tab at all', () => {}, null],
  ])('from %s opens the dialog for that name in its collection', (_, openTab, collectionId) => {
    openTab();
    defineFromTooltip('token');
    expect(uiStore.getState().defineVars).toEqual({
      names: [{ name: 'token' }],
      collectionId,
      source: 'used here',
    });
  });
});
