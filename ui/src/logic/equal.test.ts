import { describe, expect, it } from 'vitest';
import { structuralEqual } from './equal';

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
