import { describe, expect, it } from 'vitest';
import type { AuthChainEntry } from './authChain';
import { defaultAuth, defaultBody, defaultCollection, defaultRequest } from './documents';
import {
  authBadge,
  countRows,
  customMethod,
  filterSaveRows,
  initialSaveName,
  saveRows,
  shownPanel,
  visiblePanels,
} from './requestView';
import type { ItemSummary } from './types';

describe('request panels', () => {
  const raw = { ...defaultBody(), mode: 'raw' };
  it.each([
    ['GET', 'none', null, 'params'],
    ['GET', 'raw', null, 'params'],
    ['POST', 'raw', null, 'body'],
    ['post', 'raw', null, 'body'],
    ['POST', 'none', null, 'params'],
    ['POST', 'raw', 'headers', 'headers'],
    // Scripts are offered only with a script; a stale choice falls back to the rule.
    ['POST', 'raw', 'scripts', 'body'],
    ['GET', 'none', 'nonsense', 'params'],
  ])('%s with body %s and choice %s shows %s', (method, mode, chosen, expected) => {
    const draft = defaultRequest({ method, body: mode === 'raw' ? raw : defaultBody() });
    expect(shownPanel(draft, chosen)).toBe(expected);
  });

  it('offers Scripts only when a script is not blank', () => {
    expect(visiblePanels(defaultRequest())).not.toContain('scripts');
    const withTest = defaultRequest({ scripts: { prerequest: '  ', test: 'pm.test()' } });
    expect(visiblePanels(withTest)).toEqual([
      'params',
      'auth',
      'headers',
      'body',
      'scripts',
      'settings',
      'docs',
    ]);
  });

  it('counts enabled rows with a key or a value', () => {
    expect(
      countRows([
        { key: 'a', value: '', enabled: true },
        { key: '', value: 'v', enabled: true },
        { key: '', value: '', enabled: true },
        { key: 'off', value: '1', enabled: false },
      ]),
    ).toBe(2);
  });

  it('labels the auth tab', () => {
    const folder: AuthChainEntry = {
      kind: 'folder',
      id: 'f',
      name: 'F',
      auth: defaultAuth('bearer'),
    };
    const silent: AuthChainEntry = {
      kind: 'folder',
      id: 'g',
      name: 'G',
      auth: defaultAuth('inherit'),
    };
    expect(authBadge(defaultAuth('inherit'), [folder])).toBe('inherited');
    expect(authBadge(defaultAuth('inherit'), [silent])).toBeNull();
    expect(authBadge(defaultAuth('none'), [folder])).toBeNull();
    expect(authBadge(defaultAuth('basic'), [])).toBe('Basic auth');
    expect(authBadge({ ...defaultAuth('unsupported'), postmanType: 'oauth2' }, [])).toBe(
      'OAuth 2.0',
    );
  });

  it('cleans a custom method', () => {
    expect(customMethod('  prop find\t')).toBe('PROPFIND');
    expect(customMethod('   ')).toBe('');
  });
});

describe('save dialog places', () => {
  const folder = (id: string, collectionId: string, parentId: string | null, sort: number) =>
    ({
      id,
      collectionId,
      parentId,
      kind: 'folder',
      name: id,
      sort,
      method: null,
      url: null,
      auth: null,
    }) as ItemSummary;
  const request = (id: string, collectionId: string, parentId: string | null) =>
    ({ ...folder(id, collectionId, parentId, 0), kind: 'request' }) as ItemSummary;
  const items = Object.fromEntries(
    [
      folder('Users', 'c1', null, 0),
      folder('Admin', 'c1', 'Users', 0),
      request('get-user', 'c1', 'Users'),
      folder('Orders', 'c1', null, 1),
      folder('Misc', 'c2', null, 0),
    ].map((i) => [i.id, i]),
  );
  const children = {
    'c:c1': ['Users', 'Orders'],
    Users: ['get-user', 'Admin'],
    'c:c2': ['Misc'],
  };
  const collections = {
    c1: { id: 'c1', name: 'Shop API', sort: 0, data: defaultCollection() },
    c2: { id: 'c2', name: 'Tools', sort: 1, data: defaultCollection() },
  };

  it('lists each collection and its folders depth first, without requests', () => {
    const rows = saveRows(['c1', 'c2'], collections, items, children);
    expect(rows.map((r) => `${'  '.repeat(r.depth)}${r.name}`)).toEqual([
      'Shop API',
      '  Users',
      '    Admin',
      '  Orders',
      'Tools',
      '  Misc',
    ]);
    expect(rows[0]).toMatchObject({ collectionId: 'c1', folderId: null, kind: 'collection' });
    expect(rows[2]).toMatchObject({ collectionId: 'c1', folderId: 'Admin', kind: 'folder' });
  });

  it('filters by a trimmed, case-insensitive part of the name', () => {
    const rows = saveRows(['c1', 'c2'], collections, items, children);
    expect(filterSaveRows(rows, '  ADM ').map((r) => r.name)).toEqual(['Admin']);
    expect(filterSaveRows(rows, 'o').map((r) => r.name)).toEqual(['Shop API', 'Orders', 'Tools']);
    expect(filterSaveRows(rows, '')).toHaveLength(6);
  });

  it('starts with an empty name for an untitled request in either language', () => {
    expect(initialSaveName('Untitled request', 'Запрос без названия')).toBe('');
    expect(initialSaveName('Запрос без названия', 'Запрос без названия')).toBe('');
    expect(initialSaveName('Get users', 'Untitled request')).toBe('Get users');
  });
});
