import { describe, expect, it } from 'vitest';
import { createScope } from './scope';
import {
  HEADER_NAMES,
  completionInsert,
  joinLines,
  referenceAt,
  referenceState,
  secretBullets,
  sourceBadge,
  sourceDetail,
  variableOptions,
  wordBefore,
} from './variableHints';
import { bodyIsPruned, editBody, isNoBodyMethod } from './bodyRules';
import { offeredAuthTypes, switchAuthType } from './authSwitch';
import { appendFromGhost, fileName, patchRow, removeRow, type TableRow } from './tableRows';
import { defaultAuth, defaultRequest } from './documents';
import type { RequestData } from './types';

const scope = createScope([
  {
    source: 'environment',
    name: 'Dev',
    variables: [
      { key: 'baseUrl', value: 'https://x.test', enabled: true },
      { key: 'shared', value: 'env', enabled: true },
      { key: 'pw', value: 'abc', enabled: true, secret: true },
    ],
  },
  {
    source: 'collection',
    name: 'Shop',
    variables: [
      { key: 'shared', value: 'col', enabled: true },
      { key: 'cid', value: '', enabled: true },
    ],
  },
  { source: 'global', name: 'Globals', variables: [{ key: 'g', value: '1', enabled: true }] },
]);

describe('variable hints', () => {
  it.each([
    ['', 6],
    ['abc', 6],
    ['abcdef', 6],
    ['x'.repeat(7), 7],
    ['x'.repeat(24), 24],
    ['x'.repeat(40), 24],
    ['ёжик', 6],
  ])('a secret of %j shows %i bullets', (value, count) => {
    expect(secretBullets(value)).toBe('•'.repeat(count));
  });

  it('names the source of a variable for the badge and the completion detail', () => {
    expect(sourceBadge(scope.get('shared')!)).toEqual({
      key: 'Environment · {name}',
      params: { name: 'Dev' },
    });
    expect(sourceBadge(scope.get('cid')!)).toEqual({
      key: 'Collection · {name}',
      params: { name: 'Shop' },
    });
    expect(sourceBadge(scope.get('g')!)).toEqual({ key: 'Global' });
    expect(sourceBadge(scope.get('$guid')!)).toEqual({ key: 'Dynamic' });
    expect(sourceDetail(scope.get('shared')!)).toEqual({
      key: 'environment · {name}',
      params: { name: 'Dev' },
    });
    expect(sourceDetail(scope.get('g')!)).toEqual({ key: 'global' });
    expect(sourceDetail(scope.get('$timestamp')!)).toEqual({ key: 'dynamic' });
  });

  it('marks references as defined, missing or dynamic', () => {
    expect(referenceState(scope, 'baseUrl')).toBe('ok');
    expect(referenceState(scope, 'cid')).toBe('ok');
    expect(referenceState(scope, 'nope')).toBe('missing');
    expect(referenceState(scope, '$guid')).toBe('dynamic');
    expect(referenceState(scope, '$notADynamicOne')).toBe('missing');
  });

  it('offers each name once, ranked environment > collection > globals > dynamic', () => {
    const options = variableOptions(scope);
    const names = options.map((o) => o.name);
    expect(names.slice(0, 5)).toEqual(['baseUrl', 'shared', 'pw', 'cid', 'g']);
    expect(names.filter((n) => n === 'shared')).toHaveLength(1);
    expect(options.find((o) => o.name === 'shared')!.source).toBe('environment');
    const ranks = options.map((o) => o.rank);
    expect([...ranks].sort((a, b) => b - a)).toEqual(ranks);
    const dynamic = options.filter((o) => o.source === 'dynamic');
    expect(dynamic.length).toBeGreaterThan(0);
    expect(options.slice(-dynamic.length).every((o) => o.source === 'dynamic')).toBe(true);
    expect(dynamic.every((o) => o.description !== '')).toBe(true);
    expect(options.find((o) => o.name === 'pw')!.secret).toBe(true);
  });

  it.each([
    ['before existing braces', 'ba', '}}', { insert: 'ba', cursor: 4 }],
    ['at the end', 'ba', '', { insert: 'ba}}', cursor: 4 }],
    ['before one brace', 'ba', '} x', { insert: 'ba}}', cursor: 4 }],
    ['before text', 'ba', ' and', { insert: 'ba}}', cursor: 4 }],
  ])('accepting a name %s', (_label, name, after, expected) => {
    expect(completionInsert(name, after)).toEqual(expected);
  });

  it('joins the lines of pasted text with one space per break', () => {
    expect(joinLines('a\nb\r\nc')).toBe('a b c');
    expect(joinLines('one\n\ntwo')).toBe('one  two');
    expect(joinLines('line')).toBe('line');
  });

  it('finds the reference under a position', () => {
    const line = 'x {{a}} y {{b c}}';
    expect(referenceAt(line, 0)).toBeNull();
    expect(referenceAt(line, 2)).toEqual({ name: 'a', start: 2, end: 7 });
    expect(referenceAt(line, 4)).toEqual({ name: 'a', start: 2, end: 7 });
    expect(referenceAt(line, 8)).toBeNull();
    expect(referenceAt(line, 13)).toEqual({ name: 'b c', start: 10, end: 17 });
    expect(referenceAt('{{open', 3)).toBeNull();
  });

  it('completes plain words only outside "{{"', () => {
    expect(wordBefore('Content-Ty')).toEqual({ word: 'Content-Ty', from: 0 });
    expect(wordBefore('a: Acc')).toEqual({ word: 'Acc', from: 3 });
    expect(wordBefore('')).toEqual({ word: '', from: 0 });
    expect(wordBefore('x {{ba')).toBeNull();
    expect(wordBefore('{{a}}Acc')).toEqual({ word: 'Acc', from: 5 });
    expect(HEADER_NAMES).toHaveLength(34);
    expect(new Set(HEADER_NAMES).size).toBe(34);
  });
});

describe('body rules', () => {
  const get = (settings: RequestData['settings'] = {}) =>
    defaultRequest({ method: 'GET', settings });

  it.each([
    ['GET', true],
    ['get', true],
    ['HEAD', true],
    ['COPY', true],
    ['PURGE', true],
    ['UNLOCK', true],
    ['POST', false],
    ['DELETE', false],
    ['OPTIONS', false],
  ])('%s carries no body by default: %s', (method, expected) => {
    expect(isNoBodyMethod(method)).toBe(expected);
  });

  it('turns on sending the body when a GET gets one and the request has not decided', () => {
    for (const settings of [{}, { disableBodyPruning: null }]) {
      const next = editBody(get(settings), (b) => ({ ...b, mode: 'formdata' }));
      expect(next.body.mode).toBe('formdata');
      expect(next.settings.disableBodyPruning).toBe(true);
      expect(bodyIsPruned(next)).toBe(false);
    }
  });

  it('keeps an explicit "Off", and the warning with it', () => {
    const next = editBody(get({ disableBodyPruning: false }), (b) => ({ ...b, mode: 'formdata' }));
    expect(next.settings.disableBodyPruning).toBe(false);
    expect(bodyIsPruned(next)).toBe(true);
  });

  it('leaves other methods, mode "none" and unchanged bodies alone', () => {
    const post = defaultRequest({ method: 'POST' });
    expect(
      editBody(post, (b) => ({ ...b, mode: 'raw' })).settings.disableBodyPruning,
    ).toBeUndefined();
    expect(
      editBody(get(), (b) => ({ ...b, mode: 'none', raw: 'x' })).settings.disableBodyPruning,
    ).toBeUndefined();
    const doc = get();
    expect(editBody(doc, (b) => b)).toBe(doc);
  });

  it('warns only for a body-less method with a body that is not allowed', () => {
    const raw = (method: string, pruning?: boolean | null) =>
      bodyIsPruned({
        ...defaultRequest({ method, settings: { disableBodyPruning: pruning } }),
        body: { ...defaultRequest().body, mode: 'raw' },
      });
    expect(raw('GET')).toBe(true);
    expect(raw('GET', false)).toBe(true);
    expect(raw('GET', true)).toBe(false);
    expect(raw('POST')).toBe(false);
    expect(bodyIsPruned(get())).toBe(false);
  });
});

describe('auth switching', () => {
  it('carries the credentials over and drops the rest', () => {
    const bearer = { ...defaultAuth('bearer'), bearerToken: 'tok', apikeyIn: 'query' };
    const basic = switchAuthType(bearer, 'basic');
    expect(basic.type).toBe('basic');
    expect(basic.bearerToken).toBe('tok');
    expect(basic.apikeyIn).toBe('query');
    expect(switchAuthType({ ...basic, basicUsername: 'u' }, 'bearer')).toEqual({
      ...defaultAuth('bearer'),
      bearerToken: 'tok',
      basicUsername: 'u',
      apikeyIn: 'query',
    });
    const imported = {
      ...defaultAuth('unsupported'),
      postmanType: 'oauth2',
      postmanRaw: { a: 1 },
      bearerToken: 'kept',
    };
    const replaced = switchAuthType(imported, 'none');
    expect(replaced).toEqual({ ...defaultAuth('none'), bearerToken: 'kept' });
    expect('postmanRaw' in replaced).toBe(false);
  });

  it('offers inherit only where inheriting exists', () => {
    expect(offeredAuthTypes(true).map((o) => o.type)).toEqual([
      'inherit',
      'none',
      'bearer',
      'basic',
      'apikey',
    ]);
    expect(offeredAuthTypes(false).map((o) => o.type)).toEqual([
      'none',
      'bearer',
      'basic',
      'apikey',
    ]);
  });
});

describe('table rows', () => {
  it('makes exactly one row from the ghost row, through the factory', () => {
    const rows = appendFromGhost<TableRow & { secret?: boolean }>([], { key: 'a' });
    expect(rows).toEqual([{ key: 'a', value: '', enabled: true }]);
    const made = appendFromGhost(rows, { value: 'v' }, (base) => ({ ...base, secret: false }));
    expect(made).toEqual([rows[0], { key: '', value: 'v', enabled: true, secret: false }]);
  });

  it('patches and removes by position without touching the others', () => {
    const rows = [
      { key: 'a', value: '1', enabled: true },
      { key: 'b', value: '2', enabled: true },
    ];
    const patched = patchRow(rows, 1, { enabled: false });
    expect(patched[0]).toBe(rows[0]);
    expect(patched[1]).toEqual({ key: 'b', value: '2', enabled: false });
    expect(removeRow(rows, 0)).toEqual([rows[1]]);
  });

  it.each([
    ['/home/me/a.png', 'a.png'],
    ['C:\\Users\\me\\b.txt', 'b.txt'],
    ['plain', 'plain'],
    ['/dir/', 'dir'],
  ])('a chip names %s as %s', (path, name) => {
    expect(fileName(path)).toBe(name);
  });
});
