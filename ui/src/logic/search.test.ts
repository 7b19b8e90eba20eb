import { describe, expect, it } from 'vitest';
import {
  isWordBoundary,
  matchEntry,
  matchTerm,
  paletteResults,
  safeFileName,
  type PaletteCommand,
  type PaletteRequest,
} from './search';

describe('word boundaries', () => {
  it.each([
    ['abc', 0, true],
    ['a b', 2, true],
    ['a/b', 2, true],
    ['a{b', 2, true],
    ['a=b', 2, true],
    ['ab', 1, false],
    ['getUser', 3, true],
    ['GETUser', 3, false],
    ['a1b', 2, false],
  ])('%j at %i → %s', (text, i, expected) => {
    expect(isWordBoundary(text, i)).toBe(expected);
  });
});

describe('matchTerm', () => {
  it('scores the worked figures', () => {
    const lang = matchTerm('gu', 'Language');
    expect(lang?.score).toBeCloseTo(107.4, 9);
    expect(lang?.positions).toEqual([3, 4]);
    const get = matchTerm('gu', 'Get user');
    expect(get?.score).toBeCloseTo(17.1, 9);
    expect(get?.positions).toEqual([0, 4]);
  });

  it.each([
    ['get', 'GET users', 100 + 12 + 30 + 20],
    ['users', 'GET users', 100 + 20 + 30 - 0.8],
    ['ser', 'GET users', 100 + 12 - 1.0],
    ['USR', 'users', 1 + 8 + (1 + 6) + (1 - 0.3 * 1)],
  ])('%j on %j', (term, text, score) => {
    expect(matchTerm(term, text)?.score).toBeCloseTo(score, 9);
  });

  it('prefers a consecutive character over a later word start', () => {
    // "e" directly follows "g", so it is taken although "Edit" starts a word later.
    expect(matchTerm('ge', 'get Edit')?.positions).toEqual([0, 1]);
    // Without a consecutive one the word start wins over the nearer plain letter.
    expect(matchTerm('gd', 'gaxd Dog')?.positions).toEqual([0, 5]);
  });

  it('caps the gap penalty at 10 characters', () => {
    expect(matchTerm('ab', 'a' + 'x'.repeat(25) + 'b')?.score).toBeCloseTo(1 + 8 + 1 - 3, 9);
    expect(matchTerm('ab', 'a' + 'x'.repeat(25) + '-b')?.score).toBeCloseTo(1 + 8 + 1 + 8 - 3, 9);
  });

  it('fails when a character is missing', () => {
    expect(matchTerm('xyz', 'Get user')).toBeNull();
    expect(matchTerm('ug', 'Get user')).toBeNull();
  });
});

describe('entries', () => {
  it('needs every term somewhere and highlights only first-field matches', () => {
    const fields = [
      { text: 'Get user', weight: 1.6 },
      { text: 'https://api.test/users', weight: 1 },
    ];
    const m = matchEntry(['usr', 'get'], fields);
    expect(m).not.toBeNull();
    expect(m?.highlights).toEqual([0, 1, 2, 4, 5, 7]);
    const urlOnly = matchEntry(['api'], fields);
    expect(urlOnly?.highlights).toEqual([]);
    expect(matchEntry(['get', 'nothing'], fields)).toBeNull();
  });

  it('takes the earlier field on a tie', () => {
    const m = matchEntry(
      ['ab'],
      [
        { text: 'ab', weight: 1 },
        { text: 'ab', weight: 1 },
      ],
    );
    expect(m?.highlights).toEqual([0, 1]);
  });
});

describe('palette results', () => {
  const req = (id: string, name: string, url = '', path = 'C', method = 'GET'): PaletteRequest => ({
    id,
    name,
    method,
    url,
    path,
  });
  const requests = [
    req('1', 'List items', 'https://h.test/items'),
    req('2', 'Get user', 'https://h.test/users/1', 'Shop › Users'),
    req('3', 'Delete user', 'https://h.test/users/1', 'Shop › Users', 'DELETE'),
  ];
  const commands: PaletteCommand[] = [
    { id: 'new_request', title: 'New request' },
    { id: 'theme', title: 'Switch to dark theme' },
    { id: 'settings', title: 'Open settings' },
    { id: 'sample', title: 'Create the sample collection' },
    { id: 'updates', title: 'Check for updates' },
    { id: 'env:none', title: 'Use no environment' },
  ];

  it('finds "Get user" with the query usr get', () => {
    const r = paletteResults('usr get', requests, commands);
    expect(r.results[0]).toMatchObject({ kind: 'request', request: { id: '2' } });
  });

  it('lists open requests first when the query is empty', () => {
    const r = paletteResults('   ', requests, commands, ['3', 'gone', '1']);
    expect(r.hasQuery).toBe(false);
    expect(r.results.map((x) => (x.kind === 'request' ? x.request.id : x.command.id))).toEqual([
      '3',
      '1',
      '2',
    ]);
  });

  it('keeps at most 30 recent requests', () => {
    const many = Array.from({ length: 40 }, (_, i) => req(String(i), `R${i}`));
    expect(paletteResults('', many, commands).results).toHaveLength(30);
  });

  it('lists every command for ">" and filters commands after it', () => {
    const all = paletteResults(' > ', requests, commands);
    expect(all.commandMode).toBe(true);
    expect(all.results.map((x) => x.kind)).toEqual(commands.map(() => 'command'));
    const dark = paletteResults('>dark', requests, commands);
    expect(dark.results.map((x) => (x.kind === 'command' ? x.command.id : ''))).toEqual(['theme']);
  });

  it('puts requests before at most four commands', () => {
    const r = paletteResults('e', requests, commands);
    const kinds = r.results.map((x) => x.kind);
    expect(kinds.filter((k) => k === 'command')).toHaveLength(4);
    expect(kinds.indexOf('command')).toBe(3);
  });

  it('weights the name above the URL and path', () => {
    const r = paletteResults(
      'items',
      [req('a', 'Other', 'https://h.test/items'), req('b', 'Items')],
      [],
    );
    expect(r.results.map((x) => (x.kind === 'request' ? x.request.id : ''))).toEqual(['b', 'a']);
  });

  it('keeps the earlier order for equal scores', () => {
    const same = [req('x', 'Same'), req('y', 'Same'), req('z', 'Same')];
    const r = paletteResults('same', same, []);
    expect(r.results.map((x) => (x.kind === 'request' ? x.request.id : ''))).toEqual([
      'x',
      'y',
      'z',
    ]);
  });
});

describe('safeFileName', () => {
  it.each([
    ['a/b: c?', 'a b c'],
    ['  My   API\t', 'My API'],
    ['x\\y*z"<>|w', 'x y z w'],
    ['///', 'collection'],
    ['', 'collection'],
    ['Заказы: v2', 'Заказы v2'],
  ])('%j → %j', (name, expected) => {
    expect(safeFileName(name)).toBe(expected);
  });
});
