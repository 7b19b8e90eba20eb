import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { findReferences, namesIn, referenceNames, replaceReferences } from './references';

// Shared with the back end's variable_usage scan: both must find the same names.
const fixturePath = fileURLToPath(
  new URL('../../../tests/fixtures/variable_references.json', import.meta.url),
);
const cases = JSON.parse(readFileSync(fixturePath, 'utf8')) as { text: string; names: string[] }[];

describe('reference finder', () => {
  it('has a fixture with tricky texts', () => {
    expect(cases.length).toBeGreaterThan(20);
  });

  it.each(cases.map((c) => [c.text, c.names] as const))('finds %j', (text, names) => {
    expect(referenceNames(text)).toEqual(names);
  });

  it('reports the span of each reference', () => {
    expect(findReferences('x {{a}} {{{b}}}')).toEqual([
      { name: 'a', start: 2, end: 7 },
      { name: 'b', start: 9, end: 14 },
    ]);
  });

  it('lists distinct names in order of first appearance', () => {
    expect(namesIn('{{b}} {{a}} {{b}} {{ a }}')).toEqual(['b', 'a', ' a ']);
  });

  it('replaces only what the callback knows, literally', () => {
    const r = replaceReferences('{{a}}-{{b}}-{{a}}', (n) => (n === 'a' ? '$&$1' : undefined));
    expect(r).toEqual({ text: '$&$1-{{b}}-$&$1', replaced: 2 });
  });
});
