import { describe, expect, it } from 'vitest';
import type { ImportReport, Workspace } from '../adapter/types';
import { createImportStore } from './importRun';
import { createUiStore } from './ui';
import { createWorkspaceStore } from './workspace';

const emptyReport = (): ImportReport => ({
  collections: [],
  environments: [],
  skipped: [],
  unsupported: [],
  warnings: [],
  warningsTruncated: 0,
  documents: 0,
});

const collectionRecord = (id: string) => ({ id, name: id, sort: 0, data: {} }) as never;

/** An importer that adds what its report names to a workspace the store then reloads. */
function setup(answer: () => Promise<ImportReport>, picked: string[] | null = null) {
  const snapshot: Workspace = {
    collections: [],
    items: [],
    environments: [],
  } as unknown as Workspace;
  const calls: string[] = [];
  const workspace = createWorkspaceStore(() => ({
    loadWorkspace: async () => (calls.push('load'), snapshot),
  }));
  const ui = createUiStore();
  const grow = async () => {
    const report = await answer();
    for (const c of report.collections)
      (snapshot.collections as unknown[]).push(collectionRecord(c.id));
    return report;
  };
  const reloadErrors: string[] = [];
  const store = createImportStore({
    api: () => ({
      importPaths: async (paths) => (calls.push(`paths ${paths.join(',')}`), grow()),
      importText: async (text) => (calls.push(`text ${text}`), grow()),
      pickPaths: async (opts) => (
        calls.push(`pick ${opts.directory ? 'folder' : 'files'}`),
        picked
      ),
    }),
    ui,
    workspace,
    reloadFailed: (e) => reloadErrors.push(e),
  });
  return { store, ui, workspace, calls, reloadErrors };
}

const withCollections = (...ids: string[]): ImportReport => ({
  ...emptyReport(),
  collections: ids.map((id) => ({
    id,
    name: id,
    schema: '2.1',
    folders: 0,
    requests: 1,
    variables: 0,
    source: `${id}.json`,
    duplicate: false,
  })),
});

describe('import run', () => {
  it('reloads the workspace, opens the only collection and shows the collections', async () => {
    const { store, ui, workspace, calls } = setup(async () => withCollections('c1'));
    ui.getState().set({ section: 'history' });
    await store.getState().runPaths(['/x/a.json']);
    expect(calls).toEqual(['paths /x/a.json', 'load']);
    expect(store.getState().phase).toBe('done');
    expect(workspace.getState().collections.c1).toBeDefined();
    expect(workspace.getState().expanded.c1).toBe(true);
    expect(workspace.getState().selectedId).toBe('c1');
    expect(ui.getState().section).toBe('collections');
  });

  it('opens nothing for two collections and shows environments when only those came', async () => {
    const two = setup(async () => withCollections('c1', 'c2'));
    await two.store.getState().runText('[…]');
    expect(two.workspace.getState().expanded).toEqual({});

    const envOnly = setup(async () => ({
      ...emptyReport(),
      environments: [{ id: 'e1', name: 'Dev', variables: 2, isGlobal: false, source: 'dev.json' }],
    }));
    await envOnly.store.getState().runText('{"values": []}');
    expect(envOnly.calls).toEqual(['text {"values": []}', 'load']);
    expect(envOnly.ui.getState().section).toBe('environments');
  });

  it('shows a failed run as an error, keeps the pasted text, and goes back on Try again', async () => {
    const { store, calls } = setup(() => Promise.reject('Database lock is poisoned'));
    store.getState().set({ pasteOpen: true, pasteText: '{"info":{}}' });
    await store.getState().runText(store.getState().pasteText);
    expect(store.getState()).toMatchObject({ phase: 'error', error: 'Database lock is poisoned' });
    expect(calls).not.toContain('load');
    store.getState().again();
    expect(store.getState()).toMatchObject({
      phase: 'choose',
      error: null,
      pasteText: '{"info":{}}',
      pasteOpen: true,
    });
  });

  it('cannot be closed or started again while running', async () => {
    let finish: (r: ImportReport) => void = () => {};
    const { store, ui, calls } = setup(() => new Promise((resolve) => (finish = resolve)));
    ui.getState().set({ importOpen: true });
    const first = store.getState().runPaths(['/a']);
    expect(store.getState().phase).toBe('running');
    await store.getState().runPaths(['/b']);
    store.getState().close();
    store.getState().again();
    expect(ui.getState().importOpen).toBe(true);
    expect(store.getState().phase).toBe('running');
    finish(emptyReport());
    await first;
    expect(calls.filter((c) => c.startsWith('paths'))).toEqual(['paths /a']);
    store.getState().close();
    expect(ui.getState().importOpen).toBe(false);
    expect(store.getState().phase).toBe('choose');
  });

  it('runs the chosen files or folders, and nothing when the dialog is cancelled', async () => {
    const chosen = setup(async () => emptyReport(), ['/p/one.json', '/p/two.zip']);
    await chosen.store.getState().chooseFiles();
    await chosen.store.getState().chooseFolder();
    expect(chosen.calls.filter((c) => !c.startsWith('load'))).toEqual([
      'pick files',
      'paths /p/one.json,/p/two.zip',
      'pick folder',
      'paths /p/one.json,/p/two.zip',
    ]);
    const cancelled = setup(async () => emptyReport(), null);
    await cancelled.store.getState().chooseFiles();
    expect(cancelled.calls).toEqual(['pick files']);
    expect(cancelled.store.getState().phase).toBe('choose');
  });

  it('still shows the report when the workspace cannot be read again', async () => {
    const { store, workspace, reloadErrors } = setup(async () => withCollections('c1'));
    workspace.setState({ load: () => Promise.reject('disk gone') });
    await store.getState().runPaths(['/a']);
    expect(reloadErrors).toEqual(['disk gone']);
    expect(store.getState().phase).toBe('done');
  });
});
