import { describe, expect, it } from 'vitest';
import {
  definedRows,
  environmentFileName,
  listedRows,
  looksSecret,
  mergeVariables,
  popoverPosition,
  undefinedAmongUsage,
} from './environments';
import { createScope } from './scope';
import type { Variable } from './types';

describe('secret-looking names', () => {
  it.each([
    ['token', true],
    ['accessToken', true],
    ['CLIENT_SECRET', true],
    ['password', true],
    ['dbPasswd', true],
    ['pwd', true],
    ['apiKey', true],
    ['api-key', true],
    ['API_KEY', true],
    ['privateKey', true],
    ['credentials', true],
    ['baseUrl', false],
    ['userId', false],
    ['api', false],
    ['apiUrl', false],
    ['keyId', false],
    ['api__key', false],
  ])('%s → %s', (name, expected) => {
    expect(looksSecret(name)).toBe(expected);
  });
});

describe('merging defined rows into a variable list', () => {
  const existing: Variable[] = [
    { key: 'baseUrl', value: 'http://old', enabled: false, description: 'kept' },
    { key: 'token', value: 'old', enabled: true, secret: true },
    { key: 'other', value: 'x', enabled: true },
  ];

  it('replaces the value of an existing key, enables it and keeps its other fields', () => {
    const out = mergeVariables(existing, [
      { key: 'baseUrl', value: 'http://new', enabled: true, secret: false },
    ]);
    expect(out[0]).toEqual({
      key: 'baseUrl',
      value: 'http://new',
      enabled: true,
      secret: false,
      description: 'kept',
    });
    expect(out.slice(1)).toEqual(existing.slice(1));
  });

  it.each([
    [true, false, true],
    [false, true, true],
    [true, true, true],
    [false, false, false],
  ])('old secret %s, new secret %s → secret %s', (oldSecret, newSecret, expected) => {
    const out = mergeVariables(
      [{ key: 'k', value: 'a', enabled: true, secret: oldSecret }],
      [{ key: 'k', value: 'b', enabled: true, secret: newSecret }],
    );
    expect(out).toHaveLength(1);
    expect(out[0].secret).toBe(expected);
    expect(out[0].value).toBe('b');
  });

  it('appends new keys at the end in their order and leaves the input untouched', () => {
    const before = JSON.stringify(existing);
    const out = mergeVariables(existing, [
      { key: 'z', value: '1', enabled: true, secret: false },
      { key: 'token', value: 'new', enabled: true, secret: false },
      { key: 'a', value: '2', enabled: true, secret: true },
    ]);
    expect(out.map((v) => v.key)).toEqual(['baseUrl', 'token', 'other', 'z', 'a']);
    expect(out[1]).toEqual({ key: 'token', value: 'new', enabled: true, secret: true });
    expect(JSON.stringify(existing)).toBe(before);
  });
});

describe('rows of the define dialog', () => {
  it('gives every name its value (empty when none), enabled, with its secret switch', () => {
    expect(definedRows(['a', 'b'], { a: '1' }, { b: true })).toEqual([
      { key: 'a', value: '1', enabled: true, secret: false },
      { key: 'b', value: '', enabled: true, secret: true },
    ]);
  });
});

describe('export file names', () => {
  it.each([
    ['Development', false, 'Development.environment.json'],
    ['Globals', true, 'Globals.globals.json'],
    ['a/b: c?', false, 'a b c.environment.json'],
    ['  <>|  ', false, 'collection.environment.json'],
  ])('%s (globals %s) → %s', (name, isGlobal, expected) => {
    expect(environmentFileName(name, isGlobal)).toBe(expected);
  });
});

describe('undefined names of a collection', () => {
  it('keeps the names the scope lacks, with the number of items using each', () => {
    const scope = createScope([
      {
        source: 'environment',
        name: 'Dev',
        variables: [
          { key: 'baseUrl', value: 'x', enabled: true },
          { key: 'off', value: 'x', enabled: false },
        ],
      },
    ]);
    const usage = [
      { name: 'baseUrl', count: 5, items: 3 },
      { name: 'off', count: 2, items: 2 },
      { name: 'token', count: 4, items: 1 },
      { name: '$guid', count: 1, items: 1 },
    ];
    expect(undefinedAmongUsage(usage, scope)).toEqual([
      { name: 'off', uses: 2 },
      { name: 'token', uses: 1 },
    ]);
  });
});

describe('scope pop-over placement', () => {
  it.each([
    // right edge under the button's right edge
    [{ right: 900, bottom: 40 }, 400, 1200, { left: 500, top: 46 }],
    // would leave the window on the left: kept 8 px inside
    [{ right: 300, bottom: 40 }, 400, 1200, { left: 8, top: 46 }],
    // button near the right edge: kept 8 px inside on the right
    [{ right: 1198, bottom: 40 }, 400, 1200, { left: 792, top: 46 }],
    // a window narrower than the box: the left edge wins
    [{ right: 350, bottom: 40 }, 400, 380, { left: 8, top: 46 }],
  ])('%o, width %i, window %i → %o', (button, width, windowWidth, expected) => {
    expect(popoverPosition(button, width, windowWidth)).toEqual(expected);
  });
});

describe('rows a scope section lists', () => {
  it('drops rows without a key and keeps disabled ones', () => {
    const rows: Variable[] = [
      { key: '', value: 'x', enabled: true },
      { key: 'a', value: '', enabled: false },
    ];
    expect(listedRows(rows)).toEqual([rows[1]]);
    expect(listedRows(null)).toEqual([]);
  });
});
