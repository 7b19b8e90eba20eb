import { describe, expect, it } from 'vitest';
import { sameJson, structuralEqual } from './equal';

const fn = () => 1;
class Box {
  constructor(public v: number) {}
}

describe('structural equality of rebuilt slices', () => {
  it.each([
    [1, 1, true],
    [NaN, NaN, true],
    ['a', 'b', false],
    [null, undefined, false],
    [{}, null, false],
    [[1, [2, { a: 3 }]], [1, [2, { a: 3 }]], true],
    [[1, 2], [1, 2, 3], false],
    [[1, 2], { 0: 1, 1: 2 }, false],
    [{ a: 1, b: [1] }, { b: [1], a: 1 }, true],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: undefined }, { b: undefined }, false],
    [new Map([['k', { x: 1 }]]), new Map([['k', { x: 1 }]]), true],
    [new Map([['k', 1]]), new Map([['j', 1]]), false],
    [new Set([1, 2]), new Set([2, 1]), true],
    [new Set([1, 2]), new Set([1, 3]), false],
    [new Set([1]), new Map([[1, 1]]), false],
    [{ f: fn }, { f: fn }, true],
    [{ f: fn }, { f: () => 1 }, false],
    [new Box(1), new Box(1), false],
  ])('%j vs %j → %s', (a, b, expected) => {
    expect(structuralEqual(a, b)).toBe(expected);
    expect(structuralEqual(b, a)).toBe(expected);
  });
});

describe('same JSON data', () => {
  const shared = { raw: 'x'.repeat(1000), list: [1, 2] };
  it.each([
    [
      { a: 1, b: 'x' },
      { b: 'x', a: 1 },
    ],
    [{ a: 1 }, { a: 1, b: undefined }],
    [{ a: undefined }, { b: undefined }],
    [{ a: [1, { b: null }] }, { a: [1, { b: null }] }],
    [{ a: [1, { b: null }] }, { a: [1, { b: 0 }] }],
    [[undefined], [null]],
    [
      [1, 2],
      [1, 2, 3],
    ],
    [[1, 2], { 0: 1, 1: 2 }],
    [{}, []],
    [{ a: null }, {}],
    [{ a: '' }, { a: 0 }],
    [{ a: 0 }, { a: false }],
    [{ n: NaN }, { n: null }],
    [{ n: NaN }, { n: Infinity }],
    [{ n: 1 }, { n: Infinity }],
    [
      { body: shared, url: 'a' },
      { body: shared, url: 'a' },
    ],
    [
      { body: shared, url: 'a' },
      { body: shared, url: 'b' },
    ],
    [{ body: shared }, { body: { ...shared, raw: 'x'.repeat(999) + 'y' } }],
  ])('%j vs %j agrees with their JSON texts', (a, b) => {
    const expected = sameText(a, b);
    expect(sameJson(a, b)).toBe(expected);
    expect(sameJson(b, a)).toBe(expected);
  });

  // JSON texts of the same data may differ only in member order.
  function sameText(a: unknown, b: unknown): boolean {
    const sorted = (v: unknown): unknown =>
      Array.isArray(v)
        ? v.map((x) => sorted(x === undefined ? null : x))
        : v && typeof v === 'object'
          ? Object.fromEntries(
              Object.keys(v)
                .sort()
                .map((k) => [k, sorted((v as Record<string, unknown>)[k])]),
            )
          : v;
    return JSON.stringify(sorted(a)) === JSON.stringify(sorted(b));
  }
});
