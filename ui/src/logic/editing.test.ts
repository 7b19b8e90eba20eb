import { describe, expect, it } from 'vitest';
import { beautifyJson } from './beautify';
import { formatBulk, parseBulk, type BulkRow } from './bulkEdit';

describe('JSON beautify', () => {
  it('indents by two spaces, keeps empty containers compact and values untouched', () => {
    expect(beautifyJson('{"a":[1,2,{}],"b":"{{token}}"}')).toBe(
      '{\n  "a": [\n    1,\n    2,\n    {}\n  ],\n  "b": "{{token}}"\n}',
    );
  });

  it.each([
    ['{"t": {{token}}, "n": -1.5e+3}', '{\n  "t": {{token}},\n  "n": -1.5e+3\n}'],
    ['  [ ]  ', '[]'],
    ['{ \n }', '{}'],
    ['[true,false,null]', '[\n  true,\n  false,\n  null\n]'],
    ['{"s":"a \\" b, c: {d}"}', '{\n  "s": "a \\" b, c: {d}"\n}'],
    ['[[ [ ] ]]', '[\n  [\n    []\n  ]\n]'],
    ['{"v": {{a b}} }', '{\n  "v": {{a b}}\n}'],
  ])('%j', (input, output) => {
    expect(beautifyJson(input)).toBe(output);
  });

  it.each([
    ['not starting with a container', '"a"'],
    ['unmatched bracket', '{"a":[1}'],
    ['unclosed container', '{"a":1'],
    ['stray word', '{"a":yes}'],
    ['top-level comma', '[1],[2]'],
    ['unterminated string', '{"a":"b}'],
    ['unterminated reference', '{"a":{{b}'],
    ['extra closer', '[1]]'],
    ['empty', '   '],
  ])('rejects %s', (_label, input) => {
    expect(beautifyJson(input)).toBeNull();
  });
});

describe('bulk edit', () => {
  const rows: BulkRow[] = [
    { key: 'a', value: '1', enabled: true, description: 'first' },
    { key: 'b', value: '2', enabled: false },
    { key: '', value: '', enabled: true },
    { key: 's', value: 'x', enabled: true, secret: true },
  ];

  it('writes one line per row with content, disabled ones commented', () => {
    expect(formatBulk(rows)).toBe('a:1\n//b:2\ns:x');
  });

  it('reads enabled and disabled rows, trimming keys and values', () => {
    expect(parseBulk('a:1\n  // b : 2 \n\n   \nc\nd: x:y', [])).toEqual([
      { key: 'a', value: '1', enabled: true },
      { key: 'b', value: '2', enabled: false },
      { key: 'c', value: '', enabled: true },
      { key: 'd', value: 'x:y', enabled: true },
    ]);
  });

  it('keeps descriptions and secret flags by key, else by position', () => {
    const parsed = parseBulk('s:new\na:1\nz:9', rows);
    expect(parsed).toEqual([
      { key: 's', value: 'new', enabled: true, secret: true },
      { key: 'a', value: '1', enabled: true, description: 'first' },
      // No row "z": the old row at position 2 lends its other fields (none).
      { key: 'z', value: '9', enabled: true },
    ]);
    expect(parseBulk(formatBulk(rows), rows)).toEqual([rows[0], rows[1], rows[3]]);
  });

  it('passes rows through the row factory', () => {
    const made = parseBulk('k:v', [], (key, value, enabled) => ({
      key,
      value,
      enabled,
      secret: false,
    }));
    expect(made).toEqual([{ key: 'k', value: 'v', enabled: true, secret: false }]);
  });
});
