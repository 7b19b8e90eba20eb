import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setAdapter, type Adapter } from '../adapter';
import { setLanguage } from '../i18n';
import { defaultCollection } from '../logic/documents';
import { sampleCollection } from '../logic/sample';
import type { ItemSummary } from '../logic/types';
import {
  applyDrop,
  createSample,
  deleteMessage,
  deleteNode,
  exportCollection,
  exportFileName,
  hasSample,
  newCollection,
  renameNode,
} from './treeOps';
import { INITIAL_UI, uiStore } from './ui';
import { EMPTY_WORKSPACE, workspaceStore } from './workspace';

function item(id: string, kind: 'folder' | 'request', parentId: string | null): ItemSummary {
  return {
    id,
    kind,
    collectionId: 'c1',
    parentId,
    name: id,
    sort: 0,
    method: null,
    url: null,
    auth: null,
  };
}

/** Records every adapter call; each operation answers from `answers` or with null. */
function fakeAdapter(
  answers: Partial<Record<keyof Adapter, (...args: unknown[]) => unknown>> = {},
) {
  const calls: [string, ...unknown[]][] = [];
  const adapter = new Proxy(
    {},
    {
      get(_, name: string) {
        if (name === 'isDesktop') return true;
        return async (...args: unknown[]) => {
          calls.push([name, ...args]);
          const answer = answers[name as keyof Adapter];
          return answer ? answer(...args) : null;
        };
      },
    },
  ) as Adapter;
  setAdapter(adapter);
  return calls;
}

/** Answers the pending confirmation or prompt as soon as it appears. */
function answerDialogs(confirmValue: string | null, promptValue?: string | null) {
  return uiStore.subscribe((state) => {
    if (state.confirm && confirmValue !== null) state.confirm.resolve(confirmValue);
    if (state.prompt && promptValue !== undefined) state.prompt.resolve(promptValue);
  });
}

beforeEach(() => {
  uiStore.setState({ ...INITIAL_UI });
  const items = Object.fromEntries(
    [item('f1', 'folder', null), item('empty', 'folder', 'f1')]
      .concat(Array.from({ length: 10 }, (_, i) => item(`r${i}`, 'request', i < 5 ? 'f1' : null)))
      .map((x) => [x.id, x]),
  );
  workspaceStore.setState({ ...EMPTY_WORKSPACE });
  workspaceStore.getState().apply({
    collections: [{ id: 'c1', name: 'a/b: c?', sort: 1, data: defaultCollection() }],
    items: Object.values(items),
    environments: [],
  });
});

afterEach(() => {
  setAdapter(null);
  setLanguage('en');
  vi.useRealTimers();
});

describe('delete', () => {
  it('asks with the number of items inside, in both languages', () => {
    expect(deleteMessage(12)).toBe('It contains 12 items. This cannot be undone.');
    expect(deleteMessage(1)).toBe('It contains 1 item. This cannot be undone.');
    expect(deleteMessage(0)).toBe('This cannot be undone.');
    setLanguage('ru');
    expect(deleteMessage(12)).toBe('В ней 12 элементов. Это действие нельзя отменить.');
  });

  it('confirms a collection of 12 items, deletes it and drops it from the store', async () => {
    const calls = fakeAdapter();
    let asked: { title: string; message?: string } | null = null;
    const stop = uiStore.subscribe((s) => {
      if (s.confirm) {
        asked = { title: s.confirm.title, message: s.confirm.message };
        s.confirm.resolve('delete');
      }
    });
    await deleteNode('collection', 'c1');
    stop();
    expect(asked).toEqual({
      title: 'Delete collection “a/b: c?”?',
      message: 'It contains 12 items. This cannot be undone.',
    });
    expect(calls).toEqual([['deleteNode', 'collection', 'c1']]);
    expect(workspaceStore.getState().collectionOrder).toEqual([]);
    expect(workspaceStore.getState().items).toEqual({});
  });

  it('asks about an empty folder without a count and does nothing on Cancel', async () => {
    const calls = fakeAdapter();
    let message: string | undefined;
    const stop = uiStore.subscribe((s) => {
      if (s.confirm) {
        message = s.confirm.message;
        s.confirm.resolve('cancel');
      }
    });
    await deleteNode('item', 'empty');
    stop();
    expect(message).toBe('This cannot be undone.');
    expect(calls).toEqual([]);
    expect(workspaceStore.getState().items.empty).toBeDefined();
  });

  it('reports a refused delete and keeps the subtree', async () => {
    fakeAdapter({
      deleteNode: () => {
        throw 'Database is locked';
      },
    });
    const stop = answerDialogs('delete');
    await deleteNode('item', 'f1');
    stop();
    expect(workspaceStore.getState().items.r0).toBeDefined();
    expect(uiStore.getState().toasts.map((t) => [t.kind, t.text])).toEqual([
      ['error', 'Cannot delete: Database is locked'],
    ]);
  });
});

describe('export', () => {
  it('proposes a safe file name and writes to the chosen path', async () => {
    expect(exportFileName('a/b: c?')).toBe('a b c.collection.json');
    expect(exportFileName(' :: ')).toBe('collection.collection.json');
    const calls = fakeAdapter({ pickSavePath: () => '/tmp/out.json' });
    await exportCollection('c1');
    expect(calls).toEqual([
      [
        'pickSavePath',
        {
          title: 'Export collection',
          defaultPath: 'a b c.collection.json',
          filters: [{ name: 'Collection (JSON)', extensions: ['json'] }],
        },
      ],
      ['exportCollection', 'c1', '/tmp/out.json'],
    ]);
    expect(uiStore.getState().toasts.at(-1)).toMatchObject({
      kind: 'success',
      text: 'Exported “a/b: c?”',
    });
  });

  it('does nothing when the dialog is cancelled', async () => {
    const calls = fakeAdapter({ pickSavePath: () => null });
    await exportCollection('c1');
    expect(calls.map((c) => c[0])).toEqual(['pickSavePath']);
    expect(uiStore.getState().toasts).toEqual([]);
  });
});

describe('create and rename', () => {
  it('creates a collection with the trimmed name, expands, selects and shows it', async () => {
    const calls = fakeAdapter({
      createCollection: (name) => ({ id: 'c2', name, sort: 2, data: defaultCollection() }),
    });
    uiStore.getState().set({ section: 'history' });
    const stop = answerDialogs(null, '  Orders  ');
    await newCollection();
    stop();
    expect(calls).toEqual([['createCollection', 'Orders', null]]);
    const ws = workspaceStore.getState();
    expect(ws.collectionOrder).toEqual(['c1', 'c2']);
    expect(ws.expanded.c2).toBe(true);
    expect(ws.selectedId).toBe('c2');
    expect(uiStore.getState().section).toBe('collections');
  });

  it('does nothing for a cancelled or blank prompt', async () => {
    const calls = fakeAdapter();
    for (const answer of [null, '   ']) {
      const stop = answerDialogs(null, answer);
      await newCollection();
      stop();
    }
    expect(calls).toEqual([]);
  });

  it('renames with the trimmed name and ignores a blank one', async () => {
    const calls = fakeAdapter();
    await renameNode('item', 'r1', '   ');
    await renameNode('item', 'r1', '  Login ');
    await renameNode('collection', 'c1', 'Quenderby Samples');
    expect(calls).toEqual([
      ['renameNode', 'item', 'r1', 'Login'],
      ['renameNode', 'collection', 'c1', 'Quenderby Samples'],
    ]);
    expect(workspaceStore.getState().items.r1.name).toBe('Login');
    expect(hasSample(workspaceStore.getState().collections)).toBe(true);
  });
});

describe('drops', () => {
  it('moves an item, takes the returned list and opens the new parent', async () => {
    const moved = Object.values(workspaceStore.getState().items).map((x) =>
      x.id === 'r9' ? { ...x, parentId: 'empty' } : x,
    );
    const calls = fakeAdapter({ moveItem: () => moved });
    await applyDrop({
      kind: 'move',
      id: 'r9',
      collectionId: 'c1',
      parentId: 'empty',
      index: 0,
      openId: 'empty',
    });
    expect(calls).toEqual([['moveItem', 'r9', 'c1', 'empty', 0]]);
    expect(workspaceStore.getState().children.empty).toEqual(['r9']);
    expect(workspaceStore.getState().expanded.empty).toBe(true);
  });

  it('keeps a new collection order even when the back end refuses it', async () => {
    workspaceStore
      .getState()
      .upsertCollection({ id: 'c2', name: 'B', sort: 2, data: defaultCollection() });
    fakeAdapter({
      reorderCollections: () => {
        throw 'no';
      },
    });
    await applyDrop({ kind: 'reorder', ids: ['c2', 'c1'] });
    expect(workspaceStore.getState().collectionOrder).toEqual(['c2', 'c1']);
    expect(uiStore.getState().toasts.at(-1)?.text).toBe('Cannot reorder: no');
  });
});

describe('sample collection', () => {
  it('creates the collection, then folders and requests depth first, one call at a time', async () => {
    let n = 0;
    const calls = fakeAdapter({
      createCollection: (name) => ({ id: 'cs', name, sort: 3, data: defaultCollection() }),
      createFolder: (collectionId, parentId, name) => ({
        ...item(`f${++n}`, 'folder', parentId as string | null),
        collectionId,
        name,
      }),
      createRequest: (collectionId, parentId, name) => ({
        ...item(`q${++n}`, 'request', parentId as string | null),
        collectionId,
        name,
      }),
      loadWorkspace: () => ({
        collections: [{ id: 'cs', name: 'Quenderby Samples', sort: 3, data: defaultCollection() }],
        items: [],
        environments: [],
      }),
    });
    await createSample();
    const names = calls.map(([op, ...args]) =>
      op === 'createFolder' || op === 'createRequest'
        ? `${op}:${args[2]}`
        : op === 'saveFolder'
          ? `saveFolder:${args[1]}`
          : op,
    );
    expect(names[0]).toBe('createCollection');
    expect(calls[0][2]).toBe(sampleCollection.data);
    expect(names.slice(1, 3)).toEqual(['createFolder:Basics', 'createRequest:Get with query']);
    expect(names).toContain('saveFolder:Auth');
    expect(names.filter((x) => x.startsWith('saveFolder'))).toEqual(['saveFolder:Auth']);
    expect(names.indexOf('saveFolder:Auth')).toBe(names.indexOf('createFolder:Auth') + 1);
    expect(names.filter((x) => x.startsWith('createRequest'))).toHaveLength(18);
    expect(names.at(-1)).toBe('loadWorkspace');
    // The Auth folder's bearer token is what its save writes.
    const save = calls.find((c) => c[0] === 'saveFolder')!;
    expect(save[3]).toMatchObject({ auth: { type: 'bearer', bearerToken: '{{token}}' } });
    expect(workspaceStore.getState().expanded.cs).toBe(true);
    // The notification names the send keys as the platform writes them.
    expect(uiStore.getState().toasts.at(-1)).toMatchObject({
      kind: 'success',
      text: expect.stringMatching(
        /^The sample collection is ready: open a request and press (⌘|Ctrl\+)↵$/,
      ),
    });
  });

  it('stops at the first failure, keeps what was made and reloads', async () => {
    const calls = fakeAdapter({
      createCollection: (name) => ({ id: 'cs', name, sort: 3, data: defaultCollection() }),
      createFolder: () => {
        throw 'disk full';
      },
      loadWorkspace: () => ({ collections: [], items: [], environments: [] }),
    });
    await createSample();
    expect(calls.map((c) => c[0])).toEqual(['createCollection', 'createFolder', 'loadWorkspace']);
    expect(uiStore.getState().toasts.at(-1)?.text).toBe('Cannot create the sample: disk full');
  });
});
