import { describe, expect, it } from 'vitest';
import { createScope, scopeLayers, undefinedAmong, type ScopeLayerInput } from './scope';
import type { Variable } from './types';

const v = (key: string, value: string, extra: Partial<Variable> = {}): Variable => ({
  key,
  value,
  enabled: true,
  ...extra,
});

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('variable scope', () => {
  const three = (envEnabled: boolean): ScopeLayerInput[] => [
    { source: 'environment', name: 'Dev', variables: [v('x', '1', { enabled: envEnabled })] },
    { source: 'collection', name: 'Shop', variables: [v('x', '2')] },
    { source: 'global', name: 'Globals', variables: [v('x', '3'), v('g', 'global')] },
  ];

  it('prefers the environment, then the collection, then globals', () => {
    expect(createScope(three(true)).resolve('{{x}}')).toBe('1');
    const withoutEnv = createScope(three(false));
    expect(withoutEnv.resolve('{{x}}')).toBe('2');
    expect(withoutEnv.get('x')).toMatchObject({ source: 'collection', sourceName: 'Shop' });
  });

  it('uses the first of two rows with one key and skips empty keys', () => {
    const s = createScope([
      {
        source: 'collection',
        name: 'C',
        variables: [v('', 'no'), v('a', 'first'), v('a', 'second')],
      },
    ]);
    expect(s.resolve('{{a}}')).toBe('first');
    expect(s.has('')).toBe(false);
  });

  it('reports a found variable with its layer, secret flag and description', () => {
    const s = createScope([
      {
        source: 'environment',
        name: 'Prod',
        variables: [v('token', 't', { secret: true, description: 'd' })],
      },
    ]);
    expect(s.get('token')).toEqual({
      name: 'token',
      value: 't',
      source: 'environment',
      sourceName: 'Prod',
      secret: true,
      description: 'd',
    });
  });

  it('lists every name once, in layer order then row order', () => {
    const s = createScope(three(true));
    expect(s.all().map((r) => [r.name, r.value])).toEqual([
      ['x', '1'],
      ['g', 'global'],
    ]);
  });

  it.each([
    ['nested values', [v('a', '<{{b}}>'), v('b', 'plain')], '{{a}}', '<plain>'],
    ['a name with spaces', [v('a', '1')], '{{ a }}', '{{ a }}'],
    ['a name defined with spaces', [v(' a ', 'sp')], '{{ a }}', 'sp'],
    ['an unknown name', [], 'x{{nope}}y', 'x{{nope}}y'],
    ['text without references', [v('a', '1')], 'a}} {a}', 'a}} {a}'],
    ['a self-reference', [v('a', '{{a}}')], '{{a}}', '{{a}}'],
    ['a cycle', [v('a', '{{b}}'), v('b', '{{a}}')], '{{a}}', '{{a}}'],
    [
      'a "$" name from the layers',
      [v('$guid', 'not used'), v('$own', 'no')],
      '{{$own}}',
      '{{$own}}',
    ],
  ])('resolves %s', (_label, rows, text, expected) => {
    const s = createScope([{ source: 'collection', name: 'C', variables: rows }]);
    expect(s.resolve(text)).toBe(expected);
  });

  it('stops after 20 passes of a growing reference chain', () => {
    // Each pass adds one level; the 21st level is never reached.
    const rows = Array.from({ length: 30 }, (_, i) => v(`v${i}`, `{{v${i + 1}}}`));
    const s = createScope([{ source: 'collection', name: 'C', variables: rows }]);
    expect(s.resolve('{{v0}}')).toBe('{{v20}}');
  });

  it('generates a fresh dynamic value for every occurrence', () => {
    const s = createScope([]);
    const [a, b] = s.resolve('{{$guid}} {{$guid}}').split(' ');
    expect(a).toMatch(UUID);
    expect(b).toMatch(UUID);
    expect(a).not.toBe(b);
    const ts = s.resolve('{{$timestamp}}|{{$timestamp}}').split('|');
    for (const x of ts) expect(Math.abs(Number(x) - Date.now() / 1000)).toBeLessThan(5);
    expect(s.resolve('{{$isoTimestamp}}')).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it.each([
    ['$randomUUID', UUID],
    ['$randomInt', /^(\d|[1-9]\d{1,2}|1000)$/],
    ['$randomBoolean', /^(true|false)$/],
    ['$randomAlphaNumeric', /^[a-z0-9]$/],
    ['$randomHexColor', /^#[0-9a-f]{6}$/],
    ['$randomEmail', /^user(0|[1-9]\d{0,4})@example\.com$/],
  ])('generates %s in its shape', (name, shape) => {
    const s = createScope([]);
    for (let i = 0; i < 50; i++) expect(s.resolve(`{{${name}}}`)).toMatch(shape);
  });

  it('finds dynamic names only in the table', () => {
    const s = createScope([{ source: 'global', name: 'Globals', variables: [v('$nope', 'x')] }]);
    expect(s.get('$guid')).toEqual({
      name: '$guid',
      value: '',
      source: 'dynamic',
      sourceName: 'Dynamic',
      secret: false,
      description: 'A random v4 UUID',
    });
    expect(s.has('$nope')).toBe(false);
  });

  it('previews values resolved and dynamic variables by description', () => {
    const s = createScope([
      { source: 'collection', name: 'C', variables: [v('url', '{{host}}/x'), v('host', 'h')] },
    ]);
    expect(s.preview('url')).toBe('h/x');
    expect(s.preview('$timestamp')).toBe('Current Unix time in seconds');
    expect(s.preview('missing')).toBeUndefined();
  });

  it('finds the undefined names among a list, each once', () => {
    const s = createScope([{ source: 'collection', name: 'C', variables: [v('a', '1')] }]);
    expect(undefinedAmong(['b', 'a', '$guid', 'b', '$nope'], s)).toEqual(['b', '$nope']);
    expect(s.namesIn('{{b}}{{a}}{{b}}')).toEqual(['b', 'a']);
  });

  it('builds the layers of a request tab', () => {
    const env = { id: 'e', name: 'Dev', isGlobal: false, sort: 0, variables: [v('a', 'env')] };
    const globals = { id: 'globals', name: 'Globals', isGlobal: true, sort: -1, variables: [] };
    const collection = {
      id: 'c',
      name: 'Shop',
      sort: 0,
      data: {
        description: '',
        auth: { type: 'none' } as never,
        variables: [v('a', 'col')],
        scripts: { prerequest: '', test: '' },
      },
    };
    expect(
      scopeLayers({ environment: env, collection, globals }).map((l) => [l.source, l.name]),
    ).toEqual([
      ['environment', 'Dev'],
      ['collection', 'Shop'],
      ['global', 'Globals'],
    ]);
    // The globals record never acts as the active environment.
    expect(scopeLayers({ environment: globals }).length).toBe(0);
  });
});
