import { describe, expect, it } from 'vitest';
import type { AuthChainEntry } from './authChain';
import { defaultAuth, defaultBody, defaultRequest, row } from './documents';
import { DEFAULT_PREPARE_OPTIONS, prepare, type PrepareOptions } from './prepare';
import { createScope, type ScopeLayerInput } from './scope';
import type { Auth, Body, Cookie, FormField, RequestData } from './types';

const vars = (pairs: Record<string, string>): ScopeLayerInput => ({
  source: 'collection',
  name: 'Shop',
  variables: Object.entries(pairs).map(([key, value]) => ({ key, value, enabled: true })),
});

const scope = createScope([vars({ host: 'api.test', id: '7', token: 'tok', user: 'ann' })]);

function run(
  draft: Partial<RequestData>,
  chain: AuthChainEntry[] = [],
  options: Partial<PrepareOptions> = {},
) {
  return prepare(defaultRequest(draft), scope, chain, { ...DEFAULT_PREPARE_OPTIONS, ...options });
}

const auth = (type: string, fields: Partial<Auth> = {}): Auth => ({
  ...defaultAuth(type),
  ...fields,
});
const body = (fields: Partial<Body>): Body => ({ ...defaultBody(), ...fields });
const field = (f: Partial<FormField>): FormField => ({
  key: '',
  value: '',
  kind: 'text',
  files: [],
  enabled: true,
  ...f,
});
const warningKeys = (p: ReturnType<typeof run>) => p.warnings.map((w) => w.key);
const header = (p: ReturnType<typeof run>, name: string) =>
  p.request.headers.filter((h) => h.key.toLowerCase() === name.toLowerCase());

describe('prepare: method and URL', () => {
  it.each([
    ['', 'GET'],
    ['  post ', 'POST'],
    ['propfind', 'PROPFIND'],
  ])('method %j is sent as %s', (method, expected) => {
    expect(run({ method, url: 'x.test' }).request.method).toBe(expected);
  });

  it.each([
    [
      'path variable from a variable, scheme added',
      'api.test/users/:id',
      [row('id', '{{id}}')],
      'http://api.test/users/7',
    ],
    [
      'empty path variable kept as written',
      'api.test/users/:id',
      [row('id', '')],
      'http://api.test/users/:id',
    ],
    ['missing path variable row', 'api.test/users/:id/x', [], 'http://api.test/users/:id/x'],
    [
      'disabled path variable row still used',
      'h.test/:id',
      [row('id', '5', false)],
      'http://h.test/5',
    ],
    [
      'colon segment in the query untouched',
      'h.test/a?x=/:id',
      [row('id', '5')],
      'http://h.test/a?x=/:id',
    ],
    [
      'colon inside a segment untouched',
      'h.test/a:id/:id.json',
      [row('id', '5')],
      'http://h.test/a:id/:id.json',
    ],
    ['other scheme kept', 'ftp://h.test/a', [], 'ftp://h.test/a'],
    ['host and port get http', 'localhost:8080/a', [], 'http://localhost:8080/a'],
    ['scheme case-insensitive', 'HTTPS://h.test', [], 'HTTPS://h.test'],
    ['variable in the host', '{{host}}/v1', [], 'http://api.test/v1'],
    ['space and non-ASCII encoded', 'h.test/a b/é', [], 'http://h.test/a%20b/%C3%A9'],
    ['existing escape kept', 'h.test/a%20b?q=%2F', [], 'http://h.test/a%20b?q=%2F'],
    [
      'reserved characters kept',
      "h.test/a;b=c?x=[1]&y=@!$'()*+,#f",
      [],
      "http://h.test/a;b=c?x=[1]&y=@!$'()*+,#f",
    ],
    ['quotes and braces encoded', 'h.test/"{x}"|^`', [], 'http://h.test/%22%7Bx%7D%22%7C%5E%60'],
    ['trimmed', '   h.test   ', [], 'http://h.test'],
    ['empty stays empty', '  ', [], ''],
  ])('%s', (_label, url, pathVariables, expected) => {
    expect(run({ url, pathVariables }).request.url).toBe(expected);
  });

  it('sends an unresolved reference as written and lists it', () => {
    const p = run({ url: 'h.test/{{missing}}/{{ id }}/{{$nope}}/{{missing}}' });
    expect(p.request.url).toBe(
      'http://h.test/%7B%7Bmissing%7D%7D/%7B%7B%20id%20%7D%7D/%7B%7B$nope%7D%7D/%7B%7Bmissing%7D%7D',
    );
    expect(p.unresolved).toEqual(['missing', ' id ', '$nope']);
  });

  it('lists a self-referencing variable as unresolved after giving up', () => {
    const s = createScope([vars({ loop: '{{loop}}' })]);
    const p = prepare(defaultRequest({ url: 'h.test/{{loop}}' }), s, [], DEFAULT_PREPARE_OPTIONS);
    expect(p.unresolved).toEqual(['loop']);
  });

  it('generates a fresh dynamic value for each occurrence', () => {
    const p = run({
      url: 'h.test/{{$guid}}/{{$guid}}',
      headers: [row('X-Id', '{{$randomUUID}} {{$randomUUID}}')],
    });
    const [, , , a, b] = p.request.url.split('/');
    expect(a).toMatch(/^[0-9a-f-]{36}$/);
    expect(a).not.toBe(b);
    const [c, d] = p.request.headers[0].value.split(' ');
    expect(c).not.toBe(d);
    expect(p.unresolved).toEqual([]);
  });

  it('collects unresolved names from URL, header keys and values and a text body', () => {
    const p = run({
      method: 'POST',
      url: 'h.test/{{u}}',
      headers: [row('X-{{hk}}', '{{hv}} {{u}}'), row('Off', '{{off}}', false)],
      body: body({ mode: 'raw', raw: '{"a":"{{b}}"}' }),
    });
    expect(p.unresolved).toEqual(['u', 'hk', 'hv', 'b']);
  });

  it('does not search multipart values or file paths', () => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      body: body({
        mode: 'formdata',
        formdata: [
          field({ key: 'a', value: '{{v}}' }),
          field({ key: 'f', kind: 'file', files: ['/{{p}}'] }),
        ],
      }),
    });
    expect(p.unresolved).toEqual([]);
  });
});

describe('prepare: headers and auth', () => {
  it('skips disabled rows and blank keys, trims keys and resolves both sides', () => {
    const p = run({
      url: 'h.test',
      headers: [
        row('  X-User ', '{{user}}'),
        row('X-Off', '1', false),
        row('   ', 'blank'),
        row('X-{{user}}', ' v '),
      ],
    });
    expect(p.request.headers).toEqual([
      { key: 'X-User', value: 'ann' },
      { key: 'X-ann', value: ' v ' },
    ]);
  });

  const chain: AuthChainEntry[] = [
    { kind: 'folder', id: 'f1', name: 'Parent', auth: auth('inherit') },
    {
      kind: 'folder',
      id: 'f2',
      name: 'Grandparent',
      auth: auth('bearer', { bearerToken: '{{token}}' }),
    },
    { kind: 'collection', id: 'c', name: 'Shop', auth: auth('basic', { basicUsername: 'u' }) },
  ];

  it('inherits the bearer token of a grandparent folder', () => {
    const p = run({ url: 'h.test' }, chain);
    expect(header(p, 'Authorization')).toEqual([{ key: 'Authorization', value: 'Bearer tok' }]);
    expect(p.autoHeaders[0]).toMatchObject({
      key: 'Authorization',
      value: 'Bearer tok',
      noteKey: 'Auth from folder “{name}”',
      noteParams: { name: 'Grandparent' },
      note: 'Auth from folder “Grandparent”',
    });
    expect(p.autoHeaders[0].implicit).toBeUndefined();
  });

  it('falls back to the collection and skips entries without auth', () => {
    const p = run({ url: 'h.test' }, [
      { kind: 'folder', id: 'f', name: 'F', auth: null },
      chain[2],
    ]);
    expect(header(p, 'Authorization')[0].value).toBe(
      'Basic ' + Buffer.from('u:').toString('base64'),
    );
    expect(p.autoHeaders[0].note).toBe('Auth from collection “Shop”');
  });

  it('uses the request auth before the chain, noted "Auth"', () => {
    const p = run({ url: 'h.test', auth: auth('none') }, chain);
    expect(header(p, 'Authorization')).toEqual([]);
    const own = run({ url: 'h.test', auth: auth('bearer', { bearerToken: 'mine' }) }, chain);
    expect(own.autoHeaders[0]).toMatchObject({ value: 'Bearer mine', note: 'Auth' });
  });

  it('keeps a user Authorization header and warns once', () => {
    const p = run({
      url: 'h.test',
      headers: [row('authorization', 'Custom x')],
      auth: auth('bearer', { bearerToken: 't' }),
    });
    expect(p.request.headers).toEqual([{ key: 'authorization', value: 'Custom x' }]);
    expect(p.warnings).toEqual([
      {
        key: 'Your “{header}” header is used instead of the one from auth settings.',
        params: { header: 'Authorization' },
        text: 'Your “Authorization” header is used instead of the one from auth settings.',
      },
    ]);
    expect(p.autoHeaders.some((h) => h.key === 'Authorization')).toBe(false);
  });

  it.each([
    ['ascii', 'user', 'pass', 'dXNlcjpwYXNz'],
    ['empty', '', '', 'Og=='],
    ['utf-8', 'юзер', 'пароль', Buffer.from('юзер:пароль').toString('base64')],
    ['variables', '{{user}}', 'x', Buffer.from('ann:x').toString('base64')],
  ])('basic auth with %s credentials', (_l, basicUsername, basicPassword, encoded) => {
    const p = run({ url: 'h.test', auth: auth('basic', { basicUsername, basicPassword }) });
    expect(header(p, 'Authorization')[0].value).toBe('Basic ' + encoded);
  });

  it('warns about an empty bearer token', () => {
    const p = run({ url: 'h.test', auth: auth('bearer', { bearerToken: '' }) });
    expect(warningKeys(p)).toEqual([
      'The bearer token is empty, so no Authorization header is sent.',
    ]);
    expect(header(p, 'Authorization')).toEqual([]);
  });

  it.each([
    ['URL ending in "?"', 'h.test/a?', 'http://h.test/a?k%20y=v%26w'],
    ['URL with a fragment and no query', 'h.test/a#frag', 'http://h.test/a?k%20y=v%26w#frag'],
    ['URL with a query and a fragment', 'h.test/a?x=1#f', 'http://h.test/a?x=1&k%20y=v%26w#f'],
    ['plain URL', 'h.test', 'http://h.test?k%20y=v%26w'],
  ])('API key in the query of a %s', (_l, url, expected) => {
    const p = run({
      url,
      auth: auth('apikey', { apikeyKey: ' k y ', apikeyValue: 'v&w', apikeyIn: 'query' }),
    });
    expect(p.request.url).toBe(expected);
    expect(header(p, 'k y')).toEqual([]);
  });

  it('API key in a header, resolved and trimmed', () => {
    const p = run({
      url: 'h.test',
      auth: auth('apikey', { apikeyKey: ' X-Key ', apikeyValue: '{{token}}' }),
    });
    expect(header(p, 'X-Key')).toEqual([{ key: 'X-Key', value: 'tok' }]);
  });

  it('API key without a name warns and sends nothing', () => {
    const p = run({ url: 'h.test', auth: auth('apikey', { apikeyKey: '  ', apikeyIn: 'query' }) });
    expect(p.request.url).toBe('http://h.test');
    expect(warningKeys(p)).toEqual(['The API key name is empty, so the key is not sent.']);
  });

  it.each([
    [{ postmanType: 'oauth2' }, 'OAuth 2.0'],
    [{ postmanType: 'custom' }, 'custom'],
    [{}, 'Unsupported'],
  ])('unsupported auth %j warns with its label', (fields, label) => {
    const p = run({ url: 'h.test', auth: auth('unsupported', fields) });
    expect(p.warnings[0].params).toEqual({ auth: label });
    expect(header(p, 'Authorization')).toEqual([]);
  });
});

describe('prepare: body', () => {
  it.each(['GET', 'HEAD', 'COPY', 'PURGE', 'UNLOCK'])(
    'prunes the body of %s unless allowed',
    (method) => {
      const raw = body({ mode: 'raw', raw: 'x', language: 'text' });
      const pruned = run({ method, url: 'h.test', body: raw });
      expect(pruned.request.body).toEqual({ kind: 'none' });
      expect(pruned.warnings[0]).toMatchObject({
        key: 'The body is not sent with {method}. Turn on “Send body with {method}” to send it.',
        params: { method },
      });
      expect(header(pruned, 'Content-Type')).toEqual([]);
      const allowed = run({
        method,
        url: 'h.test',
        body: raw,
        settings: { disableBodyPruning: true },
      });
      expect(allowed.request.body).toEqual({ kind: 'text', text: 'x' });
      expect(allowed.warnings).toEqual([]);
    },
  );

  it.each([
    ['json', 'application/json'],
    ['text', 'text/plain'],
    ['javascript', 'application/javascript'],
    ['xml', 'application/xml'],
    ['html', 'text/html'],
    ['yaml', 'text/plain'],
    ['constructor', 'text/plain'],
  ])('raw %s body has content type %s', (language, type) => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      body: body({ mode: 'raw', raw: '{{user}}', language }),
    });
    expect(p.request.body).toEqual({ kind: 'text', text: 'ann' });
    expect(header(p, 'Content-Type')).toEqual([{ key: 'Content-Type', value: type }]);
    expect(p.autoHeaders).toContainEqual({
      key: 'Content-Type',
      value: type,
      note: 'Body',
      noteKey: 'Body',
    });
  });

  it('keeps a user Content-Type for a raw XML body and adds none', () => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      headers: [row('content-type', 'text/xml')],
      body: body({ mode: 'raw', raw: '<a/>', language: 'xml' }),
    });
    expect(header(p, 'Content-Type')).toEqual([{ key: 'content-type', value: 'text/xml' }]);
    expect(p.autoHeaders.some((h) => h.key === 'Content-Type')).toBe(false);
  });

  it('encodes URL-encoded rows', () => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      body: body({
        mode: 'urlencoded',
        urlencoded: [
          row('name', '{{user}} & co'),
          row('off', '1', false),
          row('', 'nokey'),
          row(' sp', 'a=b'),
        ],
      }),
    });
    expect(p.request.body).toEqual({ kind: 'text', text: 'name=ann%20%26%20co&%20sp=a%3Db' });
    expect(header(p, 'Content-Type')[0].value).toBe('application/x-www-form-urlencoded');
  });

  it('builds multipart parts and lists the implicit content type', () => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      body: body({
        mode: 'formdata',
        formdata: [
          field({ key: 'n', value: '{{user}}' }),
          field({ key: 'f', kind: 'file', files: ['/a.png', '/b.png'], contentType: 'image/png' }),
          field({ key: 'empty', kind: 'file', files: [] }),
          field({ key: 'off', value: 'x', enabled: false }),
        ],
      }),
    });
    expect(p.request.body).toEqual({
      kind: 'multipart',
      parts: [
        { name: 'n', value: 'ann' },
        { name: 'f', filePath: '/a.png', contentType: 'image/png' },
        { name: 'f', filePath: '/b.png', contentType: 'image/png' },
      ],
    });
    expect(p.warnings.map((w) => w.text)).toEqual(['Form field “empty” has no file selected.']);
    expect(header(p, 'Content-Type')).toEqual([]);
    expect(p.autoHeaders).toContainEqual({
      key: 'Content-Type',
      value: 'multipart/form-data; boundary=<calculated when sent>',
      note: 'Body',
      noteKey: 'Body',
      implicit: true,
    });
    // The transfer computes a multipart length itself; no Content-Length preview.
    expect(p.autoHeaders.some((h) => h.key === 'Content-Length')).toBe(false);
  });

  it('drops a multipart Content-Type without boundary, keeps one with a boundary', () => {
    const form = body({ mode: 'formdata', formdata: [field({ key: 'a', value: '1' })] });
    const dropped = run({
      method: 'POST',
      url: 'h.test',
      headers: [row('Content-Type', 'Multipart/Form-Data')],
      body: form,
    });
    expect(header(dropped, 'Content-Type')).toEqual([]);
    expect(warningKeys(dropped)).toEqual([
      'Your Content-Type header had no boundary, so the one from the form is used.',
    ]);
    expect(dropped.autoHeaders.find((h) => h.key === 'Content-Type')?.implicit).toBe(true);

    const kept = run({
      method: 'POST',
      url: 'h.test',
      headers: [row('Content-Type', 'multipart/form-data; BOUNDARY=xyz')],
      body: form,
    });
    expect(header(kept, 'Content-Type')).toHaveLength(1);
    expect(kept.warnings).toEqual([]);
    expect(kept.autoHeaders.some((h) => h.key === 'Content-Type')).toBe(false);
  });

  it('sends a file body unresolved, or warns without one', () => {
    const p = run({
      method: 'PUT',
      url: 'h.test',
      body: body({ mode: 'file', file: '/tmp/{{x}}.bin' }),
    });
    expect(p.request.body).toEqual({ kind: 'file', path: '/tmp/{{x}}.bin' });
    expect(header(p, 'Content-Type')).toEqual([]);
    expect(p.autoHeaders.find((h) => h.key === 'Content-Length')).toMatchObject({
      value: '<calculated when sent>',
      implicit: true,
    });
    const none = run({ method: 'PUT', url: 'h.test', body: body({ mode: 'file', file: null }) });
    expect(none.request.body).toEqual({ kind: 'none' });
    expect(warningKeys(none)).toEqual(['No file is selected for the body.']);
  });

  it.each([
    [
      'valid variables',
      '{"id": "{{id}}", "n": 2}',
      '{"query":"{ user }","variables":{"id":"7","n":2}}',
      [],
    ],
    [
      'invalid variables',
      '{id: 1',
      '{"query":"{ user }","variables":{}}',
      ['GraphQL variables are not valid JSON and were not sent.'],
    ],
    ['empty variables', '   ', '{"query":"{ user }","variables":{}}', []],
    ['array variables', '[1]', '{"query":"{ user }","variables":[1]}', []],
  ])('GraphQL with %s', (_l, graphqlVariables, text, warns) => {
    const p = run({
      method: 'POST',
      url: 'h.test',
      body: body({ mode: 'graphql', graphqlQuery: '{ user }', graphqlVariables }),
    });
    expect(p.request.body).toEqual({ kind: 'text', text });
    expect(warningKeys(p)).toEqual(warns);
    expect(header(p, 'Content-Type')[0].value).toBe('application/json');
  });

  it('sends no body for an unknown mode', () => {
    const p = run({ method: 'POST', url: 'h.test', body: body({ mode: 'binary-blob', raw: 'x' }) });
    expect(p.request.body).toEqual({ kind: 'none' });
    expect(p.warnings).toEqual([]);
  });
});

describe('prepare: automatic headers and options', () => {
  const cookie = (c: Partial<Cookie>): Cookie => ({
    domain: 'h.test',
    includeSubdomains: false,
    path: '/',
    secure: false,
    expires: 0,
    name: 'n',
    value: 'v',
    httpOnly: false,
    ...c,
  });

  it('lists what the transfer adds by itself', () => {
    const p = run(
      { method: 'POST', url: 'h.test:81/a', body: body({ mode: 'raw', raw: '{}' }) },
      [],
      {
        userAgent: 'Quenderby/9',
      },
    );
    expect(p.autoHeaders.map((h) => [h.key, h.value, h.note, h.implicit ?? false])).toEqual([
      ['Content-Type', 'application/json', 'Body', false],
      ['Host', 'h.test:81', 'From URL', true],
      ['User-Agent', 'Quenderby/9', 'Quenderby', true],
      ['Accept', '*/*', 'Default', true],
      ['Accept-Encoding', 'deflate, gzip', 'Default', true],
      ['Content-Length', '<calculated when sent>', 'Body', true],
    ]);
  });

  it('leaves out implicit headers the user sets', () => {
    const p = run({
      url: 'h.test',
      headers: [row('host', 'x'), row('ACCEPT', 'a'), row('User-Agent', 'u')],
    });
    expect(p.autoHeaders.map((h) => h.key)).toEqual(['Accept-Encoding']);
  });

  it("previews matching jar cookies, longest path first, minus the user's own names", () => {
    const now = 1_700_000_000_000;
    const jar = [
      cookie({ name: 'root', value: '1' }),
      cookie({ name: 'deep', value: '2', path: '/api' }),
      cookie({ name: 'mine', value: '3' }),
      cookie({ name: 'old', expires: now / 1000 - 1 }),
      cookie({ name: 'later', value: '4', expires: now / 1000 + 60 }),
      cookie({ name: 'other', domain: 'x.test' }),
      cookie({ name: 'sub', value: '5', domain: '.test', includeSubdomains: true }),
      cookie({ name: 'nosub', domain: 'test' }),
      cookie({ name: 'secure', secure: true }),
      cookie({ name: 'prefix', path: '/ap' }),
      cookie({ name: 'slash', value: '6', path: '/api/' }),
    ];
    const p = run({ url: 'H.TEST/api/', headers: [row('Cookie', 'mine=x; ; flag')] }, [], {
      jar,
      now,
    });
    const c = p.autoHeaders.find((h) => h.key === 'Cookie');
    expect(c).toEqual({
      key: 'Cookie',
      value: 'slash=6; deep=2; root=1; later=4; sub=5',
      note: 'Cookie jar, joined with your Cookie header',
      noteKey: 'Cookie jar, joined with your Cookie header',
      implicit: true,
    });
  });

  it('sends secure cookies to https and localhost only', () => {
    const jar = [
      cookie({ name: 's', secure: true, domain: 'localhost' }),
      cookie({ name: 't', secure: true }),
    ];
    const local = run({ url: 'localhost:3000' }, [], { jar });
    expect(local.autoHeaders.find((h) => h.key === 'Cookie')).toMatchObject({
      value: 's=v',
      note: 'Cookie jar',
    });
    const tls = run({ url: 'https://h.test/x' }, [], { jar });
    expect(tls.autoHeaders.find((h) => h.key === 'Cookie')?.value).toBe('t=v');
  });

  it('previews no cookies when the jar is off for the request', () => {
    const p = run({ url: 'h.test', settings: { disableCookies: true } }, [], { jar: [cookie({})] });
    expect(p.autoHeaders.some((h) => h.key === 'Cookie')).toBe(false);
    expect(p.request.options.cookies).toBe(false);
  });

  it('takes options from the request settings before the application ones', () => {
    const app: Partial<PrepareOptions> = {
      followRedirects: true,
      verifyTls: true,
      cookies: false,
      timeoutMs: 5000,
      httpVersion: '2',
    };
    expect(
      run({ url: 'h.test', settings: { followRedirects: null } }, [], app).request.options,
    ).toEqual({
      followRedirects: true,
      maxRedirects: 10,
      verifyTls: true,
      timeoutMs: 5000,
      httpVersion: '2',
      cookies: false,
    });
    const overridden = run(
      {
        url: 'h.test',
        settings: { followRedirects: false, strictSsl: false, disableCookies: false },
      },
      [],
      app,
    );
    expect(overridden.request.options).toMatchObject({
      followRedirects: false,
      verifyTls: false,
      cookies: true,
    });
  });
});
