import { describe, expect, it } from 'vitest';
import { defaultRequest, row } from './documents';
import {
  paramsFromUrl,
  pathVariablesFromUrl,
  rowsFromUrl,
  urlFromParams,
  withParams,
  withUrl,
} from './params';
import type { KeyValue } from './types';

describe('URL to Params', () => {
  it.each([
    ['h.test', []],
    ['h.test?', []],
    ['h.test?a=1&b', [row('a', '1'), row('b', '')]],
    ['h.test?a=1=2&&=x&b=%20', [row('a', '1=2'), row('', 'x'), row('b', '%20')]],
    ['h.test#x?a=1', []],
    ['h.test?a=1#f&b=2', [row('a', '1')]],
  ])('rows of %s', (url, rows) => {
    expect(rowsFromUrl(url)).toEqual(rows);
  });

  it('keeps descriptions by position or key and disabled rows in place', () => {
    const old: KeyValue[] = [
      { ...row('a', '1'), description: 'A' },
      row('off', 'x', false),
      { ...row('b', '2'), description: 'B' },
      row('late', 'y', false),
    ];
    expect(paramsFromUrl('h?b=3&a=4&c', old)).toEqual([
      { ...row('b', '3'), description: 'B' },
      row('off', 'x', false),
      { ...row('a', '4'), description: 'A' },
      row('late', 'y', false),
      row('c', ''),
    ]);
    // A shorter list puts the disabled rows at the end, in order.
    expect(paramsFromUrl('h', old)).toEqual([row('off', 'x', false), row('late', 'y', false)]);
  });
});

describe('Params to URL', () => {
  it.each([
    ['h.test?a=1&b', [row('a', '1', false), row('b', '')], 'h.test?b'],
    ['h.test?a=1#frag', [], 'h.test#frag'],
    ['h.test?a=1#frag', [row('', '')], 'h.test#frag'],
    ['h.test', [row('', 'v'), row('k', ''), row('x', 'a b')], 'h.test?=v&k&x=a b'],
    ['h.test#f', [row('q', '1')], 'h.test?q=1#f'],
  ])('%s with new rows', (url, params, expected) => {
    expect(urlFromParams(url, params)).toBe(expected);
  });

  it('round-trips a typed query and keeps a disabled row through edits', () => {
    let d = withUrl(defaultRequest(), 'h.test/x?a=1&b');
    expect(d.params).toEqual([row('a', '1'), row('b', '')]);
    d = withParams(d, [row('a', '1', false), row('b', '')]);
    expect(d.url).toBe('h.test/x?b');
    d = withUrl(d, 'h.test/x?b&c=3');
    expect(d.params).toEqual([row('a', '1', false), row('b', ''), row('c', '3')]);
  });
});

describe('path variables from the URL', () => {
  it('lists names once, in order, from the path only', () => {
    expect(pathVariablesFromUrl('h.test/users/:id/posts/:postId/:id?x=:q#:f', [])).toEqual([
      row('id', ''),
      row('postId', ''),
    ]);
    expect(pathVariablesFromUrl('https://h.test:8080/:a-b_1/:b.json', [])).toEqual([
      row('a-b_1', ''),
    ]);
    expect(pathVariablesFromUrl('{{base}}/v1/:v', [])).toEqual([row('v', '')]);
  });

  it('rebuilds rows when the names change, reusing values', () => {
    const old = [row('id', '1'), { ...row('postId', '2'), description: 'p' }];
    expect(pathVariablesFromUrl('h/users/:userId/posts/:postId', old)).toEqual([
      row('userId', ''),
      { ...row('postId', '2'), description: 'p' },
    ]);
    const same = pathVariablesFromUrl('h/users/:id/posts/:postId?x=1', old);
    expect(same).toEqual(old);
  });
});
