import { afterEach, describe, expect, it } from 'vitest';
import { setLanguage } from '../i18n';
import { defaultCollection } from './documents';
import {
  PaletteSearch,
  entriesBetween,
  paletteCommands,
  paletteLayout,
  paletteRequests,
  prepareRequests,
  scrollToShow,
} from './palette';
import { paletteResults, type PaletteRequest } from './search';
import type { ItemSummary } from './types';

function item(
  id: string,
  kind: 'folder' | 'request',
  parentId: string | null,
  name: string,
  url: string | null = null,
  method: string | null = null,
  collectionId = 'c1',
): ItemSummary {
  return { id, kind, collectionId, parentId, name, sort: 0, method, url, auth: null };
}

const collections = {
  c1: { id: 'c1', name: 'Users service', sort: 1, data: defaultCollection() },
  c2: { id: 'c2', name: 'Shop', sort: 2, data: defaultCollection() },
};

afterEach(() => setLanguage('en'));

describe('paletteRequests', () => {
  it('gives every request its breadcrumb and defaults the method', () => {
    const items = Object.fromEntries(
      [
        item('f1', 'folder', null, 'Admin'),
        item('f2', 'folder', 'f1', 'Deep'),
        item('r1', 'request', 'f2', 'Get user', 'https://x.test/u', 'GET'),
        item('r2', 'request', null, 'Health', null, null),
        item('r3', 'request', null, 'Cart', '/cart', 'PUT', 'c2'),
      ].map((x) => [x.id, x]),
    );
    const list = paletteRequests(items, collections);
    expect(list).toEqual([
      {
        id: 'r1',
        name: 'Get user',
        method: 'GET',
        url: 'https://x.test/u',
        path: 'Users service › Admin › Deep',
      },
      { id: 'r2', name: 'Health', method: 'GET', url: '', path: 'Users service' },
      { id: 'r3', name: 'Cart', method: 'PUT', url: '/cart', path: 'Shop' },
    ]);
  });
});

describe('paletteCommands', () => {
  it('offers the theme the page does not show and one entry per environment', () => {
    const env = [{ id: 'e1', name: 'Staging' }];
    const light = paletteCommands({ dark: false, environments: env });
    expect(light.map((c) => c.id)).toEqual([
      'new_request',
      'new_collection',
      'import',
      'settings',
      'cookies',
      'theme',
      'sample',
      'updates',
      'env:none',
      'env:e1',
    ]);
    expect(light.find((c) => c.id === 'theme')!.title).toBe('Switch to dark theme');
    expect(
      paletteCommands({ dark: true, environments: [] }).find((c) => c.id === 'theme')!.title,
    ).toBe('Switch to light theme');
    expect(light.at(-1)!.title).toBe('Use environment: Staging');
    expect(light.find((c) => c.id === 'new_collection')!.hint).toBeUndefined();
    expect(light.find((c) => c.id === 'new_request')!.hint).toMatch(/T$/);
  });

  it('translates the titles', () => {
    setLanguage('ru');
    const list = paletteCommands({ dark: false, environments: [] });
    expect(list.find((c) => c.id === 'theme')!.title).toBe('Включить тёмную тему');
  });
});

describe('PaletteSearch', () => {
  const commands = paletteCommands({ dark: true, environments: [] });

  const named: PaletteRequest[] = [
    { id: 'a', name: 'Language', method: 'GET', url: '/lang', path: 'X' },
    { id: 'b', name: 'Get user', method: 'GET', url: 'https://api.test/users/1', path: 'Users' },
    { id: 'c', name: 'List users', method: 'GET', url: '/users', path: 'Users' },
  ];

  it('finds "Get user" for "usr get" and lists every command for ">"', () => {
    const search = new PaletteSearch(prepareRequests(named), named);
    const found = search.results('usr get', commands).results;
    expect(found[0]).toMatchObject({ kind: 'request', request: { id: 'b' } });
    expect(
      search.results('>', commands).results.map((r) => r.kind === 'command' && r.command.id),
    ).toEqual(commands.map((c) => c.id));
    // The page shows the light theme, so the theme command offers the dark one.
    const light = paletteCommands({ dark: false, environments: [] });
    const dark = search.results('> dark', light).results;
    expect(dark.map((r) => r.kind === 'command' && r.command.id)).toEqual(['theme']);
  });

  // A deterministic pseudo-random workspace, so the fast search is checked on many shapes.
  function randomRequests(n: number, seed: number): PaletteRequest[] {
    let s = seed;
    const next = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
    const words = [
      'get',
      'user',
      'List',
      'orders',
      'Cart',
      'pay',
      'token',
      'Auth',
      'HEALTH',
      'usr',
      'ülk',
    ];
    const pick = () => words[Math.floor(next() * words.length)];
    return Array.from({ length: n }, (_, i) => ({
      id: `r${i}`,
      name: `${pick()} ${pick()}${next() < 0.3 ? pick() : ''}`,
      method: ['GET', 'POST', 'DELETE', 'PATCH'][Math.floor(next() * 4)],
      url: `https://api.test/${pick()}/${pick()}?q=${pick()}`,
      path: `${pick()} › ${pick()}`,
    }));
  }

  it('answers exactly what the plain rules answer, also while a query is typed out', () => {
    const requests = randomRequests(800, 7);
    const search = new PaletteSearch(prepareRequests(requests), requests);
    const typed = [
      'u',
      'us',
      'usr',
      'usr ',
      'usr g',
      'usr ge',
      'usr get',
      'usr',
      'o',
      'or',
      'ord pay',
      'ÜLK',
      'zzz',
      '',
    ];
    for (const query of typed) {
      expect(search.results(query, commands, ['r9', 'r3'])).toEqual(
        paletteResults(query, requests, commands, ['r9', 'r3']),
      );
    }
  });

  // Typing sequences a user produces: terms added, edited in the middle, swapped, repeated,
  // removed; digits (which share mask bits), separators, non-ASCII and astral characters.
  const sessions: [string, string[]][] = [
    ['digits share bits', ['1', '16', '160', '160 7', '160 76', '160 7', '6 0', '06', '60 06']],
    ['terms kept while another grows', ['get', 'get u', 'get us', 'get usr', 'get usr 4']],
    ['a term edited in the middle', ['ord pay', 'or pay', 'orx pay', 'ord pay', 'ord pa']],
    ['swapped and repeated terms', ['usr get', 'get usr', 'get get', 'get get usr', 'usr']],
    ['separators and scheme', ['/', '/t', '?q=', 'api.test/', 'https://api', ':']],
    ['non-ASCII and astral', ['ü', 'ül', 'ÜLK', 'ß', 'straße', '🚀', '🚀 r', 'r🚀']],
    ['commands in between', ['pay', '> pay', 'pay', '', 'pay t', 'zzz', 'pay t']],
    // "ac" misses "xabc ax" (its "a" is taken at the word start) while "abc" finds it.
    ['a longer term matching what a shorter one missed', ['ac', 'abc', 'abc a', 'abc ac']],
    // Over sixty names start with "get": the scan stops once the results are full of them.
    ['a first letter many names start with', ['g', 'ge', 'g', 'get 1', 'g 1', 'gt', 'g']],
    // Entries holding a term only as a subsequence are left unscored once the results are
    // full of better ones; a later term that keeps it must score them after all.
    ['terms left unscored, then kept', ['ay', 'ay 7', 'ay 76', 'pa', 'pa ü', 'pa üs', 'ay']],
    ['long and wide terms', ['straße straße', 'rocket🚀', '🚀🚀', 'orders orders orders']],
  ];

  function mixedRequests(n: number, seed: number): PaletteRequest[] {
    let s = seed;
    const next = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
    const words = [
      'get',
      'User',
      'orders',
      'pay',
      '160',
      '7',
      'ülk',
      'Straße',
      '🚀rocket',
      'xabc ax',
    ];
    const pick = () => words[Math.floor(next() * words.length)];
    return Array.from({ length: n }, (_, i) => ({
      id: `m${i}`,
      name: `${pick()} ${pick()}${i % 7}`,
      method: ['GET', 'POST', 'DELETE'][i % 3],
      url: next() < 0.2 ? '' : `https://api.test/${pick()}?q=${pick()}&n=${i}`,
      // Folders repeat, as they do in a real workspace.
      path: `${['Shop', 'Users', 'Ünits'][i % 3]} › ${pick()}`,
    }));
  }

  it.each(sessions)('ranks as the plain rules do: %s', (_, typed) => {
    const requests = mixedRequests(900, 11);
    const search = new PaletteSearch(prepareRequests(requests), requests);
    for (const query of typed) {
      expect(search.results(query, commands, ['m5'])).toEqual(
        paletteResults(query, requests, commands, ['m5']),
      );
    }
  });

  it('still ranks an entry holding a term only as a subsequence above weaker results', () => {
    // Sixty entries score a little through their folder; the last one, whose name holds "ab"
    // apart, scores more and must lead although the results were full when it came.
    const weak: PaletteRequest[] = Array.from({ length: 60 }, (_, i) => ({
      id: `w${i}`,
      name: 'zzz',
      method: 'GET',
      url: '',
      path: 'a qqqqqqqqqqqqqqqq b',
    }));
    const requests = [...weak, { id: 'x', name: 'a b', method: 'GET', url: '', path: 'q' }];
    const search = new PaletteSearch(prepareRequests(requests), requests);
    for (const query of ['ab', 'ab z', 'ab']) {
      const found = search.results(query, []);
      expect(found).toEqual(paletteResults(query, requests, []));
      if (query === 'ab') expect(found.results[0]).toMatchObject({ request: { id: 'x' } });
    }
  });

  // The folder and the method are scored before the name and the URL; a name or URL holding the
  // term only as a subsequence must still count where it beats them.
  it.each([
    ['name over folder', { name: 'a b', url: '', path: 'a b', method: 'GET' }],
    ['URL over folder', { name: 'zzz', url: 'a/b', path: 'a b', method: 'GET' }],
    ['name over method', { name: 'a b', url: '', path: 'q', method: 'A B' }],
    ['URL over method', { name: 'zzz', url: 'a/b', path: 'q', method: 'A B' }],
  ])('ranks a subsequence above a weaker folder or method: %s', (_, strong) => {
    const x: PaletteRequest = { id: 'x', ...strong };
    // Alone, and behind sixty entries the weaker field alone finds.
    const weak: PaletteRequest[] = Array.from({ length: 60 }, (_, i) => ({
      id: `w${i}`,
      name: 'zzz',
      method: strong.method,
      url: '',
      path: strong.path,
    }));
    for (const requests of [[x], [...weak, x]]) {
      const search = new PaletteSearch(prepareRequests(requests), requests);
      for (const query of ['ab', 'ab z', 'ab']) {
        const found = search.results(query, []);
        expect(found).toEqual(paletteResults(query, requests, []));
        if (query === 'ab') expect(found.results[0]).toMatchObject({ request: { id: 'x' } });
      }
    }
  });

  // A workspace shaped like a large real one: a few verbs and nouns, numbered, in folders whose
  // names every query can hit. Most requests cannot beat the first sixty found, so they are
  // judged from where their terms occur and kept unscored for the next key press.
  function numberedRequests(n: number): PaletteRequest[] {
    const verbs = ['Get', 'List', 'Create', 'Update', 'Delete', 'Search'];
    const nouns = ['user', 'order', 'cart', 'payment', 'token', 'report', 'invoice', 'product'];
    const methods = ['GET', 'GET', 'POST', 'PUT', 'DELETE', 'PATCH'];
    return Array.from({ length: n }, (_, i) => ({
      id: `n${i}`,
      name: `${verbs[i % verbs.length]} ${nouns[i % nouns.length]} ${i}`,
      method: methods[i % methods.length],
      url: `http://127.0.0.1:9/api/${nouns[i % nouns.length]}s/${i}`,
      path: `Large › Area ${Math.floor(i / 500)}`,
    }));
  }

  it.each([
    ['a term every folder holds', ['a', 'ar', 'are', 'area', 'area 3', 'area 3 p', 'area 3 pay']],
    ['a subsequence of many names', ['u', 'us', 'usr', 'usr ', 'usr g', 'usr get 7', 'usr get 77']],
    ['a term that narrows, then a number', ['c', 'ca', 'cart', 'cart 1', 'cart 123', 'cart 1234']],
    ['terms dropped and typed again', ['delete i', 'delete', 'delete in', 'de i', 'i de', 'ar']],
    ['URL-only terms', ['api', 'api/', '127', 's/4', 'http 9/api', 'ps/']],
  ])('answers as the plain rules do over many numbered requests: %s', (_, typed) => {
    const requests = numberedRequests(4000);
    const search = new PaletteSearch(prepareRequests(requests), requests);
    for (const query of typed)
      expect(search.results(query, [])).toEqual(paletteResults(query, requests, []));
  });

  // Every field of every request is one joined text: nothing may match across two requests'
  // texts, a word starts where a text does, and texts whose lowering is not one unit for one
  // unit keep their own places.
  it.each([
    ['a term split across two names', ['ab', 'b', 'a b'], [['za', 'bz']]],
    ['a name starting with the term after another', ['ping', 'pi'], [['xping', 'ping']]],
    [
      'empty names and URLs',
      ['x', 'get'],
      [
        ['', 'x'],
        ['x', ''],
      ],
    ],
    ['a line break inside a name', ['two', 'one two', 'e\nt'], [['one\ntwo', 'onetwo']]],
    ['lowering that changes length', ['istanbul', 'i̇', 'stan'], [['İstanbul', 'Istanbul']]],
    ['a final sigma', ['σ', 'οδοσ', 'ς'], [['ΟΔΟΣ', 'οδος']]],
  ])('keeps requests apart in the joined texts: %s', (_, typed, pairs) => {
    const requests: PaletteRequest[] = pairs.flatMap(([name, url], i) => [
      { id: `p${i}`, name, method: 'GET', url: '', path: '' },
      { id: `q${i}`, name: 'zz', method: 'GET', url: name + url, path: '' },
      { id: `r${i}`, name: url, method: 'GET', url, path: '' },
    ]);
    const search = new PaletteSearch(prepareRequests(requests), requests);
    for (const query of typed)
      expect(search.results(query, [])).toEqual(paletteResults(query, requests, []));
  });

  it('finds requests as they are now once the tree changed', () => {
    const items = Object.fromEntries(
      [
        item('r1', 'request', null, 'Get user', '/users/1', 'GET', 'c2'),
        item('r2', 'request', null, 'Delete order', '/orders/1', 'DELETE', 'c2'),
      ].map((x) => [x.id, x]),
    );
    const before = paletteRequests(items, collections);
    const ids = (search: PaletteSearch, query: string) =>
      search.results(query, []).results.map((r) => (r.kind === 'request' ? r.request.id : ''));
    expect(ids(new PaletteSearch(prepareRequests(before), before), 'user')).toEqual(['r1']);
    // Renamed, deleted and added: the search over the new list answers for it alone.
    const { r2: _deleted, ...kept } = items;
    const changed = {
      ...kept,
      r1: { ...items.r1, name: 'Fetch account' },
      r3: item('r3', 'request', null, 'Create user', '/users', 'POST', 'c2'),
    };
    const after = paletteRequests(changed, collections);
    const search = new PaletteSearch(prepareRequests(after), after);
    expect(ids(search, 'user')).toEqual(['r3', 'r1']);
    expect(ids(search, 'account')).toEqual(['r1']);
    expect(ids(search, 'delete order')).toEqual([]);
    for (const query of ['user', 'fetch', 'u', 'order'])
      expect(search.results(query, [])).toEqual(paletteResults(query, after, []));
  });

  it('keeps the sixty best in a stable order when many entries score the same', () => {
    const same: PaletteRequest[] = Array.from({ length: 200 }, (_, i) => ({
      id: `s${i}`,
      name: 'ping',
      method: 'GET',
      url: '',
      path: '',
    }));
    const search = new PaletteSearch(prepareRequests(same), same);
    const ids = search
      .results('ping', [])
      .results.map((r) => (r.kind === 'request' ? r.request.id : ''));
    expect(ids).toEqual(same.slice(0, 60).map((r) => r.id));
  });
});

describe('paletteLayout', () => {
  // Two requests then two commands: padding 6, heading 28, requests 44, commands 36.
  const kinds = [
    { kind: 'request' },
    { kind: 'request' },
    { kind: 'command' },
    { kind: 'command' },
  ] as const;
  const layout = paletteLayout(kinds);

  it('places a heading above the first request and the first command', () => {
    expect(layout.tops).toEqual([34, 78, 150, 186]);
    expect(layout.heights).toEqual([44, 44, 36, 36]);
    expect([...layout.headings]).toEqual([
      [0, 6],
      [2, 122],
    ]);
    expect(layout.total).toBe(228);
    expect(paletteLayout([{ kind: 'command' }]).headings.get(0)).toBe(6);
    expect(paletteLayout([])).toMatchObject({ tops: [], total: 12 });
  });

  it.each([
    // from, to: the entries reaching into that stretch
    [0, 10, [0, -1]],
    [0, 35, [0, 0]],
    [77, 79, [0, 1]],
    [78, 150, [1, 1]],
    [100, 1000, [1, 3]],
    [222, 1000, [4, 3]],
  ] as const)('draws the entries between %i and %i', (from, to, range) => {
    expect(entriesBetween(layout, from, to)).toEqual(range);
  });

  it.each([
    // index, scrollTop, height: the new scrollTop
    [0, 120, 100, 0],
    [1, 0, 100, 22], // below: its bottom (122) at the bottom
    [1, 50, 100, 50], // already whole in view
    [2, 150, 100, 122], // above: its heading at the top
    [3, 0, 50, 172], // the last, its bottom at the bottom
  ] as const)('brings entry %i into view from %i in %i px', (index, scrollTop, height, next) => {
    expect(scrollToShow(layout, index, scrollTop, height)).toBe(next);
  });
});
