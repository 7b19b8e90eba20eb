import { describe, expect, it } from 'vitest';
import { inTurns, jsonParts, jsonStringParts, jsonTextInTurns } from './jsonParts';
import { nextTask } from './nextTask';

const emoji = '\u{1F600}';
const big = (n: number) => 'ab"c\\d\n\té✓'.repeat(n);

describe('jsonParts', () => {
  // Each value is written with tiny pieces too, so every boundary case is crossed.
  const cases: [string, unknown][] = [
    ['null', null],
    ['a number, NaN and the infinities', [1.5, -0, NaN, Infinity, -Infinity, 1e21]],
    ['booleans', [true, false]],
    ['an empty string, array and object', ['', [], {}]],
    [
      'undefined, functions and symbols in an object are left out',
      { a: undefined, b: () => 1, c: Symbol('x'), d: 1 },
    ],
    ['and written as null in an array', [undefined, () => 1, Symbol('y'), 2]],
    ['nested containers', { a: [{ b: { c: [[], [1, [2, { d: 'e' }]]] } }], f: { g: null } }],
    ['quotes, backslashes, controls and non-ASCII', 'q"b\\s\u0000\u001f\u2028\u2029é✓'],
    ['surrogate pairs in a long string', (emoji + 'x').repeat(40)],
    ['a lone surrogate', 'a\ud800b\udc00c' + '\ud83d'],
    ['a long string as a member', { raw: big(50), after: 'x', n: 2 }],
    ['keys that need escaping', { 'k"e\\y': 1, 'é\n': [big(3)] }],
    ['a date and an object with toJSON', { d: new Date(0), t: { toJSON: () => ({ z: 1 }) } }],
    [
      'a request-like document',
      { method: 'POST', url: 'http://h/x', body: { mode: 'raw', raw: big(300) } },
    ],
  ];
  for (const pieceChars of [1, 2, 3, 7, 64, 32 * 1024]) {
    it.each(cases)(`%s (pieces of ${pieceChars})`, (_name, value) => {
      const parts = [...jsonParts(value, pieceChars)];
      expect(parts.join('')).toBe(JSON.stringify(value));
      expect(parts.every((p) => p.length > 0)).toBe(true);
    });
  }

  it('gives nothing for what JSON.stringify writes as undefined', () => {
    expect([...jsonParts(undefined)]).toEqual([]);
    expect([...jsonParts(() => 1)]).toEqual([]);
  });

  it('keeps each piece near its size: a long string is cut, small members are gathered', () => {
    const raw = big(2000);
    const doc = {
      a: 1,
      list: Array.from({ length: 500 }, (_, i) => ({ key: `k${i}`, v: i })),
      raw,
    };
    const pieceChars = 1024;
    const parts = [...jsonParts(doc, pieceChars)];
    expect(parts.join('')).toBe(JSON.stringify(doc));
    // An escaped character takes at most six characters (\u001f); a gathered piece ends with
    // the member that crossed the size.
    expect(Math.max(...parts.map((p) => p.length))).toBeLessThanOrEqual(pieceChars * 6 + 2);
    expect(parts.length).toBeGreaterThan(raw.length / pieceChars);
    // The table's small members are not one piece each.
    expect(parts.length).toBeLessThan(raw.length / pieceChars + 40);
  });
});

describe('jsonStringParts', () => {
  it.each([
    ['short', 'abc', 8],
    ['exactly one piece', 'abcdefgh', 8],
    ['a pair straddling the cut', 'abc' + emoji + 'def', 4],
    ['pairs only', emoji.repeat(9), 3],
    ['escapes at every cut', '"\\\n'.repeat(20), 2],
  ])('%s: joined, the pieces are the string literal', (_name, text, pieceChars) => {
    const parts = [...jsonStringParts(text, pieceChars)];
    expect(parts.join('')).toBe(JSON.stringify(text));
    expect(JSON.parse(parts.join(''))).toBe(text);
  });

  it('never leaves half a surrogate pair at the end of a piece', () => {
    const text = ('a' + emoji).repeat(100);
    for (const part of jsonStringParts(text, 4)) {
      expect(part).not.toMatch(/\\ud[89ab][0-9a-f]{2}"?$/);
      const last = part.charCodeAt(part.length - 1);
      expect(last >= 0xd800 && last <= 0xdbff).toBe(false);
    }
  });
});

describe('turns', () => {
  it('jsonTextInTurns gives JSON.stringify of the value, giving the page turns on the way', async () => {
    const doc = { body: { raw: big(20000) }, list: [1, 2, 3] };
    let turns = 0;
    let done = false;
    // Counts how many times other work ran while the text was being written.
    const other = (async () => {
      while (!done) {
        await nextTask();
        turns++;
      }
    })();
    const text = await jsonTextInTurns(doc, 0);
    done = true;
    await other;
    expect(text).toBe(JSON.stringify(doc));
    expect(turns).toBeGreaterThan(0);
  });

  it('inTurns takes every piece in order and, within its budget, does not wait at all', async () => {
    const seen: number[] = [];
    let settled = false;
    const run = inTurns([1, 2, 3], (n) => seen.push(n), 60_000).then(() => (settled = true));
    // Without a single pause the work is over by the next microtask.
    await Promise.resolve();
    await Promise.resolve();
    expect(seen).toEqual([1, 2, 3]);
    expect(settled).toBe(true);
    await run;

    const slow: number[] = [];
    await inTurns([4, 5, 6], (n) => slow.push(n), 0);
    expect(slow).toEqual([4, 5, 6]);
  });
});
