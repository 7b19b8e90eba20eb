import { describe, expect, it } from 'vitest';
import { generateCurl, looksLikeCurl, parseCurl, parseCurlCommand } from './curl';
import { defaultBody, row } from './documents';
import { splitCommand, splitWords } from './shellWords';
import type { HttpRequest, OutBody } from './types';

const U = 'https://api.test/v1/items';

function parse(cmd: string) {
  const r = parseCurl(cmd);
  if (!r) throw new Error('did not parse: ' + cmd);
  return r;
}

describe('looksLikeCurl', () => {
  it.each([
    ['curl https://x', true],
    ['   curl\thttps://x', true],
    ['\ncurl.exe https://x', true],
    ['curl.EXE -v x', true],
    ['curl', false],
    ['curly https://x', false],
    ['xcurl https://x', false],
    ['https://x curl ', false],
    ['curl.exec x', false],
  ])('%j → %s', (text, expected) => {
    expect(looksLikeCurl(text)).toBe(expected);
  });
});

describe('splitting words', () => {
  it.each([
    [`curl 'a b' "c d" e\\ f`, ['a b', 'c d', 'e f']],
    [`curl '' "" x`, ['', '', 'x']],
    [`curl 'it'\\''s'`, ["it's"]],
    [`curl $'a\\nb\\t\\x41\\u00e9\\q\\'\\\\'`, ["a\nb\tAé\\q'\\"]],
    [`curl "a \\"q\\" \\$HOME \\\` \\\\ \\n"`, ['a "q" $HOME ` \\ \\n']],
    [`curl 'unterminated text`, ['unterminated text']],
    [`curl a'b'"c"$'d'`, ['abcd']],
    [`curl "${'$'}HOME"`, ['$HOME']],
    [`curl \\"x`, ['"x']],
  ])('%s', (cmd, words) => {
    expect(splitWords(cmd).slice(1)).toEqual(words);
  });

  it('joins backslash and caret continuations', () => {
    const one = 'curl -X PUT https://h.test -H "A: b" -d x=1';
    for (const cmd of [
      'curl -X PUT \\\n  https://h.test \\\r\n  -H "A: b" \\\n  -d x=1',
      'curl -X PUT ^\n  https://h.test ^\r\n  -H "A: b" ^\n  -d x=1',
    ]) {
      expect(parseCurl(cmd)).toEqual(parseCurl(one));
    }
  });
});

describe('parsing curl', () => {
  it('reads method and JSON data', () => {
    const r = parse(`curl -X post ${U} --data '{"a":1}'`);
    expect(r.method).toBe('POST');
    expect(r.body).toMatchObject({ mode: 'raw', language: 'json', raw: '{"a":1}' });
    expect(r.url).toBe(U);
  });

  it('turns name=value data into decoded URL-encoded rows', () => {
    const r = parse(`curl ${U} -d a=1 -d b=x%20y`);
    expect(r.method).toBe('POST');
    expect(r.body.mode).toBe('urlencoded');
    expect(r.body.urlencoded).toEqual([row('a', '1'), row('b', 'x y')]);
  });

  it('puts data into the query with -G', () => {
    const r = parse(`curl -G ${U} -d q=1 --data-urlencode 'n=a b'`);
    expect(r.method).toBe('GET');
    // Encoded the way curl encodes it: a space is "+".
    expect(r.url).toBe(`${U}?q=1&n=a+b`);
    expect(r.body.mode).toBe('none');
    expect(r.params).toEqual([row('q', '1'), row('n', 'a+b')]);
    expect(parse(`curl -G '${U}?x=0' -d q=1`).url).toBe(`${U}?x=0&q=1`);
  });

  it('reads empty and ordinary headers', () => {
    const r = parse(
      `curl ${U} -H 'X-Empty;' -H 'Accept: */*' -H 'Bad' -H ':nope' -H ' Spaced :  v: w  '`,
    );
    expect(r.headers).toEqual([row('X-Empty', ''), row('Accept', '*/*'), row('Spaced', 'v: w')]);
  });

  it('reads form fields with files and content types', () => {
    const r = parse(
      `curl ${U} -F 'f=@/tmp/a.png;type=image/png' -F 'n=v' -F 'q="quoted"' -F 'g=@"/tmp/b c.txt"' --form-string 'raw=@"x"'`,
    );
    expect(r.method).toBe('POST');
    expect(r.body.mode).toBe('formdata');
    expect(r.body.formdata).toEqual([
      {
        key: 'f',
        value: '',
        kind: 'file',
        files: ['/tmp/a.png'],
        enabled: true,
        contentType: 'image/png',
      },
      { key: 'n', value: 'v', kind: 'text', files: [], enabled: true },
      { key: 'q', value: 'quoted', kind: 'text', files: [], enabled: true },
      { key: 'g', value: '', kind: 'file', files: ['/tmp/b c.txt'], enabled: true },
      { key: 'raw', value: '@"x"', kind: 'text', files: [], enabled: true },
    ]);
  });

  it.each([
    ['user:pa:ss', 'user', 'pa:ss'],
    ['user', 'user', ''],
    [':secret', '', 'secret'],
  ])('basic auth from -u %s', (cred, basicUsername, basicPassword) => {
    const r = parse(`curl -u ${cred} ${U}`);
    expect(r.auth).toMatchObject({ type: 'basic', basicUsername, basicPassword });
  });

  it('expands clustered flags and skips options with values', () => {
    const r = parse(`curl -sSLk -o out.txt ${U} --data=x -m 5 --retry 3 -v`);
    expect(r.settings).toEqual({ followRedirects: true, strictSsl: false });
    expect(r.url).toBe(U);
    expect(r.method).toBe('GET');
    expect(r.body.mode).toBe('none');
  });

  it.each([
    [`curl -XPOST ${U}`, 'POST', []],
    [`curl -sH'A: b' ${U}`, 'GET', [row('A', 'b')]],
    [`curl -sH 'A: b' ${U}`, 'GET', [row('A', 'b')]],
    [`curl -sXPATCH ${U}`, 'PATCH', []],
    [`curl -IL ${U}`, 'HEAD', []],
  ])('cluster %s', (cmd, method, headers) => {
    const r = parse(cmd);
    expect(r.method).toBe(method);
    expect(r.headers).toEqual(headers);
    expect(r.url).toBe(U);
  });

  it('reads a body file, user agent, referer and cookies', () => {
    const r = parse(
      `curl ${U} -d @body.bin -A 'UA/1' -e https://ref.test -b 'a=1; b=2' -b cookies.txt`,
    );
    expect(r.body).toEqual({ ...defaultBody(), mode: 'file', file: 'body.bin' });
    expect(r.headers).toEqual([
      row('User-Agent', 'UA/1'),
      row('Referer', 'https://ref.test'),
      row('Cookie', 'a=1; b=2'),
    ]);
    expect(r.method).toBe('POST');
  });

  it('keeps --data-raw values that start with @', () => {
    const r = parse(`curl ${U} --data-raw @literal`);
    expect(r.body).toMatchObject({ mode: 'raw', language: 'text', raw: '@literal' });
  });

  it('marks --json bodies and adds the content type once', () => {
    const r = parse(`curl ${U} --json '{"x":1}'`);
    expect(r.body).toMatchObject({ mode: 'raw', language: 'json' });
    expect(r.headers).toEqual([
      row('Content-Type', 'application/json'),
      row('Accept', 'application/json'),
    ]);
    const own = parse(
      `curl ${U} --json '[1]' -H 'content-type: application/vnd+json' -H 'accept: */*'`,
    );
    expect(own.headers).toEqual([
      row('content-type', 'application/vnd+json'),
      row('accept', '*/*'),
    ]);
  });

  it.each([
    ['', 'a=1&b=2 3', 'urlencoded', 'json'],
    ['text/xml', '<a/>', 'raw', 'xml'],
    ['text/html', 'a=1', 'raw', 'html'],
    ['text/plain', 'a=1', 'raw', 'text'],
    ['', 'not pairs', 'raw', 'text'],
    ['', ' [1,2]', 'raw', 'json'],
    ['application/problem+json', 'a=1', 'raw', 'json'],
    ['application/x-www-form-urlencoded; charset=utf-8', 'a=%ZZ&b=c+d', 'urlencoded', 'json'],
  ])('content type %j with data %j', (ct, data, mode, language) => {
    const headers = ct ? ` -H 'Content-Type: ${ct}'` : '';
    const r = parse(`curl ${U}${headers} --data-raw '${data}'`);
    expect(r.body.mode).toBe(mode);
    expect(r.body.language).toBe(language);
  });

  it('decodes form values, but keeps undecodable ones', () => {
    const r = parse(`curl ${U} -d 'a=%ZZ&b=c+d%21'`);
    expect(r.body.urlencoded).toEqual([row('a', '%ZZ'), row('b', 'c d!')]);
  });

  it('appends data pieces to --data-urlencode rows without decoding', () => {
    const r = parse(`curl ${U} --data-urlencode 'k=a b' --data-urlencode lone -d 'x=%20&&y'`);
    expect(r.body.urlencoded).toEqual([
      row('k', 'a b'),
      row('lone', ''),
      row('x', '%20'),
      row('y', ''),
    ]);
  });

  it('derives params and path variables from the URL', () => {
    const r = parse(`curl 'https://h.test/users/:id/posts?limit=5&q=a%20b'`);
    expect(r.params).toEqual([row('limit', '5'), row('q', 'a%20b')]);
    expect(r.pathVariables).toEqual([row('id', '')]);
  });

  it('allows a GET body and takes the URL from --url', () => {
    const r = parse(`curl -X GET --url ${U} -d '{}'`);
    expect(r.method).toBe('GET');
    expect(r.settings.disableBodyPruning).toBe(true);
    expect(parse(`curl first.test --url second.test`).url).toBe('second.test');
    expect(parse(`curl - `).url).toBe('-');
  });

  it.each(['curl -X GET', 'curl -H "A: b"', "curl ''", 'wget https://h.test'])(
    '%s does not parse',
    (cmd) => {
      expect(parseCurl(cmd)).toBeNull();
    },
  );

  it('fills every document default', () => {
    const r = parse(`curl ${U}`);
    expect(Object.keys(r)).toEqual([
      'method',
      'url',
      'params',
      'pathVariables',
      'headers',
      'body',
      'auth',
      'description',
      'scripts',
      'settings',
      'examples',
    ]);
    expect(r.auth.type).toBe('inherit');
  });
});

describe('commands as people paste them', () => {
  it.each([
    [`curl --trace-ascii log.txt ${U}`, U],
    [`curl --capath /etc/ssl/certs ${U} --compressed`, U],
    [`curl -D headers.txt -C - -Y 100 -y 5 ${U}`, U],
    [`curl --cert-type PEM --proxy-header 'A: b' --noproxy '*' ${U}`, U],
    [`curl -sSD- ${U}`, U],
    [`curl -x http://proxy:3128 --preproxy socks5://p ${U}`, U],
    [`curl --url-query a=b ${U}`, `${U}?a=b`],
  ])('%s skips what the request does not use', (cmd, url) => {
    const r = parse(cmd);
    expect(r.url).toBe(url);
    expect(r.headers).toEqual([]);
    expect(r.body.mode).toBe('none');
  });

  it.each([
    ['a=b c', `${U}?a=b+c`],
    ['=x&y', `${U}?x%26y`],
    ['plain text', `${U}?plain+text`],
    ['+as%20is&z', `${U}?as%20is&z`],
    ["n=é'*", `${U}?n=%C3%A9%27%2A`],
  ])('--url-query %j', (value, url) => {
    const r = parse(`curl ${U} --url-query ${shellQuoteForTest(value)}`);
    expect(r.url).toBe(url);
    expect(r.params.length).toBeGreaterThan(0);
  });

  it('adds --url-query pieces to an existing query, before the fragment', () => {
    const got = parseCurlCommand(
      `curl 'https://h.test/p?x=1#top' --url-query a=1 --url-query n@names.txt --url-query b=2`,
    )!;
    expect(got.request.url).toBe('https://h.test/p?x=1&a=1&b=2#top');
    expect(got.warnings.map((w) => w.params)).toEqual([{ option: '--url-query n@names.txt' }]);
  });

  it.each([
    ['--digest', 'digest'],
    ['--ntlm', 'ntlm'],
    ['--negotiate', 'negotiate'],
    ['--anyauth', 'anyauth'],
    ['--aws-sigv4 aws:amz:eu-west-1:s3', 'aws-sigv4'],
    ['--basic --digest', 'digest'],
    ['--digest --basic', 'digest'],
  ])('-u with %s is not sent as Basic auth', (options, option) => {
    const got = parseCurlCommand(`curl ${options} -u 'ann:pa ss:x' ${U}`)!;
    expect(got.request.auth.type).toBe('none');
    expect(got.warnings).toHaveLength(1);
    expect(got.warnings[0].params).toEqual({ option, user: 'ann', password: 'pa ss:x' });
    expect(got.request.description).toBe(got.warnings[0].text);
    expect(got.request.description).toContain('pa ss:x');
  });

  it('keeps Basic auth for -u alone and with --basic', () => {
    for (const cmd of [`curl -u a:b ${U}`, `curl --basic -u a:b ${U}`]) {
      const got = parseCurlCommand(cmd)!;
      expect(got.request.auth).toMatchObject({
        type: 'basic',
        basicUsername: 'a',
        basicPassword: 'b',
      });
      expect(got.warnings).toEqual([]);
      expect(got.request.description).toBe('');
    }
  });

  it('joins repeated --json values with nothing and -d pieces with "&"', () => {
    expect(parse(`curl ${U} --json '{"a":' --json '1}'`).body.raw).toBe('{"a":1}');
    expect(parse(`curl ${U} -d a=1 --json '{"b":2}' -d c=3`).body.raw).toBe('a=1{"b":2}&c=3');
  });

  it.each([
    [`curl --url '' `, null],
    [`curl -X GET --url`, null],
    [`curl --url ''`, null],
    [`curl --url '' ${U}`, U],
    [`curl ${U} --url ''`, U],
  ])('%s names the URL %s', (cmd, url) => {
    expect(parseCurl(cmd)?.url ?? null).toBe(url);
  });

  it.each([
    ['curl "a\\\nb" c', ['ab', 'c']],
    ['curl "a\\\r\nb"', ['ab']],
    ["curl 'a\\\nb'", ['a\\\nb']],
    ["curl $'a\\qb\\z'", ['a\\qb\\z']],
    ["curl $'a\\0b'c", ['ac']],
    ["curl $'\\101\\x41\\u00e9\\U0001F600\\e'", ['AAé😀\x1b']],
    ['curl a#b "#c" \\#d', ['a#b', '#c', '#d']],
  ])('shell word rules: %j', (cmd, words) => {
    expect(splitWords(cmd).slice(1)).toEqual(words);
  });

  it.each([
    [`curl ${U} -H 'A: b'; echo done`, ';', 'echo done'],
    [`curl ${U} -H 'A: b' && echo ok`, '&&', 'echo ok'],
    [`curl ${U} -H 'A: b' || echo failed`, '||', 'echo failed'],
    [`curl ${U} -H 'A: b' | jq .`, '|', 'jq .'],
    [`curl ${U} -H 'A: b'&`, '&', ''],
    [`curl ${U} -H 'A: b' # a comment -d x=1\n-d y=2`, '#', '-d y=2'],
  ])('%j ends at %s', (cmd, operator, rest) => {
    const split = splitCommand(cmd);
    expect(split.endedBy).toBe(operator);
    expect(split.rest).toBe(rest);
    const got = parseCurlCommand(cmd)!;
    expect(got.request.headers).toEqual([row('A', 'b')]);
    expect(got.request.body.mode).toBe('none');
    expect(got.warnings.map((w) => w.params)).toEqual([{ operator }]);
  });

  it('reads quoted operators and a trailing comment as part of the command', () => {
    const got = parseCurlCommand(`curl '${U}?a=1&b=2' -H "X: a;b|c" \\\n  -d 'x' # trailing`)!;
    expect(got.request.url).toBe(`${U}?a=1&b=2`);
    expect(got.request.headers).toEqual([row('X', 'a;b|c')]);
    expect(got.warnings).toEqual([]);
  });

  it('decodes URL-encoded keys like values', () => {
    const r = parse(`curl ${U} -d 'key+with+space=1&caf%C3%A9=a+b'`);
    expect(r.body.urlencoded).toEqual([row('key with space', '1'), row('café', 'a b')]);
  });

  it('reads ";type=" and quoting of form text fields as curl does', () => {
    const r = parse(
      `curl ${U} -F 'j={"a":1};type=application/json' -F 'q="x;y";type=text/x' ` +
        `-F 'cut=a;b' -F 'c=v;type=text/plain; charset=utf-8' -F 'f=@"/tmp/a;b.png";type=image/png'`,
    );
    expect(
      r.body.formdata.map((f) => [f.key, f.kind, f.value, f.files, f.contentType ?? '']),
    ).toEqual([
      ['j', 'text', '{"a":1}', [], 'application/json'],
      ['q', 'text', 'x;y', [], 'text/x'],
      ['cut', 'text', 'a', [], ''],
      ['c', 'text', 'v', [], 'text/plain; charset=utf-8'],
      ['f', 'file', '', ['/tmp/a;b.png'], 'image/png'],
    ]);
  });

  it('keeps the method upper-cased and both the -b cookie and the Cookie header', () => {
    const r = parse(`curl -X patch ${U} -b 'a=1' -H 'Cookie: b=2'`);
    expect(r.method).toBe('PATCH');
    expect(r.headers).toEqual([row('Cookie', 'a=1'), row('Cookie', 'b=2')]);
  });
});

function shellQuoteForTest(text: string): string {
  return "'" + text.replace(/'/g, "'\\''") + "'";
}

describe('generating curl', () => {
  const req = (
    method: string,
    body: OutBody,
    headers: HttpRequest['headers'] = [],
  ): HttpRequest => ({
    method,
    url: 'https://h.test/a?b=1',
    headers,
    body,
    options: {
      followRedirects: true,
      maxRedirects: 10,
      verifyTls: true,
      timeoutMs: 0,
      httpVersion: '1.1',
      cookies: true,
    },
  });
  const flags = { followRedirects: false, insecure: false };

  it.each([
    ['GET without body', req('GET', { kind: 'none' }), "curl 'https://h.test/a?b=1'"],
    [
      'POST with body',
      req('POST', { kind: 'text', text: 'x' }, [{ key: 'Content-Type', value: 'text/plain' }]),
      "curl 'https://h.test/a?b=1' \\\n  --header 'Content-Type: text/plain' \\\n  --data-raw 'x'",
    ],
    [
      'POST without body',
      req('POST', { kind: 'none' }),
      "curl --request POST 'https://h.test/a?b=1'",
    ],
    [
      'PUT with body',
      req('PUT', { kind: 'text', text: 'x' }, [{ key: 'Content-Type', value: 'a/b' }]),
      "curl --request PUT 'https://h.test/a?b=1' \\\n  --header 'Content-Type: a/b' \\\n  --data-raw 'x'",
    ],
    [
      'GET with body',
      req('GET', { kind: 'text', text: '{}' }, [
        { key: 'Content-Type', value: 'application/json' },
      ]),
      "curl --request GET 'https://h.test/a?b=1' \\\n  --header 'Content-Type: application/json' \\\n  --data-raw '{}'",
    ],
    ['HEAD', req('HEAD', { kind: 'none' }), "curl --head 'https://h.test/a?b=1'"],
    [
      'odd method quoted',
      req('A;B', { kind: 'none' }),
      "curl --request 'A;B' 'https://h.test/a?b=1'",
    ],
  ])('%s', (_l, request, expected) => {
    expect(generateCurl(request, flags)).toBe(expected);
  });

  it('writes flags, quoted headers, empty headers and every body form', () => {
    const headers = [
      { key: 'X-Quote', value: "it's" },
      { key: 'X-Empty', value: '' },
    ];
    expect(
      generateCurl(req('GET', { kind: 'none' }, headers), {
        followRedirects: true,
        insecure: true,
      }),
    ).toBe(
      "curl --location --insecure 'https://h.test/a?b=1' \\\n  --header 'X-Quote: it'\\''s' \\\n  --header 'X-Empty;'",
    );
    expect(generateCurl(req('PUT', { kind: 'file', path: "/tmp/o'k.bin" }), flags)).toBe(
      "curl --request PUT 'https://h.test/a?b=1' \\\n  --header 'Content-Type:' \\\n  --data-binary '@/tmp/o'\\''k.bin'",
    );
    const multipart: OutBody = {
      kind: 'multipart',
      parts: [
        { name: 'n', value: 'v=1' },
        { name: 'blank' },
        { name: 'f', filePath: '/tmp/a b.png', contentType: 'image/png' },
        { name: 'g', filePath: '/tmp/x.txt' },
      ],
    };
    expect(generateCurl(req('POST', multipart), flags)).toBe(
      [
        "curl 'https://h.test/a?b=1'",
        "--form-string 'n=v=1'",
        "--form-string 'blank='",
        `--form 'f=@"/tmp/a b.png";type=image/png'`,
        `--form 'g=@"/tmp/x.txt"'`,
      ].join(' \\\n  '),
    );
  });

  it('parses back what it generates', () => {
    const request = req('PATCH', { kind: 'text', text: '{"a":"it\'s"}' }, [
      { key: 'Content-Type', value: 'application/json' },
      { key: 'X-Empty', value: '' },
    ]);
    const back = parse(generateCurl(request, { followRedirects: true, insecure: true }));
    expect(back.method).toBe('PATCH');
    expect(back.url).toBe(request.url);
    expect(back.headers).toEqual([row('Content-Type', 'application/json'), row('X-Empty', '')]);
    expect(back.body).toMatchObject({ mode: 'raw', raw: '{"a":"it\'s"}' });
    expect(back.settings).toEqual({ followRedirects: true, strictSsl: false });
  });
});
