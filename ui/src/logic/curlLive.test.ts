// Runs commands with the real curl tool against a loopback server: generated commands, so quoting
// and option choices are checked by the program that will actually read them, and pasted
// commands, so the request the app makes of one is checked against what curl itself sends.
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { generateCurl, parseCurlCommand } from './curl';
import { defaultAuth, defaultBody, defaultRequest, row } from './documents';
import { DEFAULT_PREPARE_OPTIONS, prepare } from './prepare';
import { createScope } from './scope';
import type { HttpRequest, RequestData } from './types';

function hasCurl(): boolean {
  try {
    execFileSync('curl', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

interface Received {
  method: string;
  url: string;
  headers: [string, string][];
  body: Buffer;
}

let server: Server;
let port = 0;
const received: Received[] = [];
let dir = '';

function record(req: IncomingMessage): Promise<Received> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      const headers: [string, string][] = [];
      for (let i = 0; i < req.rawHeaders.length; i += 2) {
        headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
      }
      resolve({
        method: req.method ?? '',
        url: req.url ?? '',
        headers,
        body: Buffer.concat(chunks),
      });
    });
  });
}

function runCurl(command: string): Promise<void> {
  return new Promise((resolve, reject) => {
    execFile('bash', ['-c', command], { timeout: 20000 }, (err, _out, stderr) =>
      err ? reject(new Error(`${err.message}\n${stderr}`)) : resolve(),
    );
  });
}

/** Parts of a multipart/form-data body: headers (lower-case names) and content. */
function multipartParts(contentType: string, body: Buffer) {
  const boundary = /boundary=(.+)$/.exec(contentType)?.[1] ?? '';
  const text = body.toString('latin1');
  return text
    .split('--' + boundary)
    .slice(1, -1)
    .map((chunk) => {
      const raw = chunk.replace(/^\r\n/, '').replace(/\r\n$/, '');
      const sep = raw.indexOf('\r\n\r\n');
      const head: Record<string, string> = {};
      for (const line of raw.slice(0, sep).split('\r\n')) {
        const colon = line.indexOf(':');
        head[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      return { head, content: Buffer.from(raw.slice(sep + 4), 'latin1') };
    });
}

const available = hasCurl();

beforeAll(async () => {
  if (!available) return;
  dir = mkdtempSync(join(tmpdir(), 'qd-curl-'));
  server = createServer(async (req, res) => {
    received.push(await record(req));
    res.end('ok');
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  port = (server.address() as AddressInfo).port;
});

afterAll(async () => {
  if (server) await new Promise<void>((r) => server.close(() => r()));
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const scope = createScope([
  {
    source: 'collection',
    name: 'C',
    variables: [{ key: 'token', value: 'tok "1"', enabled: true }],
  },
]);

function prepared(draft: Partial<RequestData>): HttpRequest {
  const { request } = prepare(defaultRequest(draft), scope, [], DEFAULT_PREPARE_OPTIONS);
  return request;
}

async function send(request: HttpRequest): Promise<Received> {
  const local: HttpRequest = {
    ...request,
    url: request.url.replace(/^http:\/\/api\.test/, `http://127.0.0.1:${port}`),
  };
  const before = received.length;
  await runCurl(generateCurl(local, { followRedirects: false, insecure: false }));
  expect(received.length).toBe(before + 1);
  return received[before];
}

function expectHeaders(got: Received, request: HttpRequest) {
  for (const h of request.headers) {
    const match = got.headers.filter(([k]) => k.toLowerCase() === h.key.toLowerCase());
    expect(
      match.map(([, v]) => v),
      h.key,
    ).toEqual([h.value]);
  }
}

describe.skipIf(!available)('generated commands run with curl', () => {
  it('sends headers with quotes, empty values and a bearer token', async () => {
    const request = prepared({
      url: 'api.test/search?q=it\'s%20ok&x="y"',
      headers: [
        row('X-Quote', `it's "quoted" $HOME \`id\``),
        row('X-Empty', ''),
        row('X-Back', 'a\\b'),
      ],
      auth: { ...defaultAuth('bearer'), bearerToken: '{{token}}' },
    });
    const got = await send(request);
    expect(got.method).toBe('GET');
    expect(got.url).toBe("/search?q=it's%20ok&x=%22y%22");
    expectHeaders(got, request);
    expect(got.headers).toContainEqual(['Authorization', 'Bearer tok "1"']);
    expect(got.body.length).toBe(0);
  });

  it('sends a text body byte for byte', async () => {
    const raw = `{"name": "Ann's \\"café\\"", "n": 1}\n  line 2 $(date) \\\n`;
    const request = prepared({
      method: 'POST',
      url: 'api.test/items',
      body: { ...defaultBody(), mode: 'raw', raw },
    });
    const got = await send(request);
    expect(got.method).toBe('POST');
    expect(got.url).toBe('/items');
    expectHeaders(got, request);
    expect(got.body.toString('utf8')).toBe(raw);
  });

  it('sends a file body without a content type of its own', async () => {
    const path = join(dir, "data o'k.bin");
    const bytes = Buffer.from([0, 1, 2, 255, 13, 10, 38, 61, 0]);
    writeFileSync(path, bytes);
    const request = prepared({
      method: 'PUT',
      url: 'api.test/upload',
      body: { ...defaultBody(), mode: 'file', file: path },
    });
    const got = await send(request);
    expect(got.method).toBe('PUT');
    expect(got.url).toBe('/upload');
    expect(got.body.equals(bytes)).toBe(true);
    expect(got.headers.some(([k]) => k.toLowerCase() === 'content-type')).toBe(false);
  });

  it('sends multipart text and file parts with their content types', async () => {
    const path = join(dir, 'pic "1";x.png');
    writeFileSync(path, 'PNGDATA');
    const request = prepared({
      method: 'POST',
      url: 'api.test/form',
      body: {
        ...defaultBody(),
        mode: 'formdata',
        formdata: [
          {
            key: 'note',
            value: "it's @not-a-file; type=x",
            kind: 'text',
            files: [],
            enabled: true,
          },
          {
            key: 'pic',
            value: '',
            kind: 'file',
            files: [path],
            enabled: true,
            contentType: 'image/png',
          },
        ],
      },
    });
    const got = await send(request);
    expect(got.method).toBe('POST');
    const ct = got.headers.find(([k]) => k.toLowerCase() === 'content-type')?.[1] ?? '';
    expect(ct).toMatch(/^multipart\/form-data; boundary=/);
    const parts = multipartParts(ct, got.body);
    expect(parts).toHaveLength(2);
    expect(parts[0].head['content-disposition']).toBe('form-data; name="note"');
    expect(parts[0].content.toString()).toBe("it's @not-a-file; type=x");
    expect(parts[1].head['content-disposition']).toMatch(/^form-data; name="pic"; filename=/);
    expect(parts[1].head['content-type']).toBe('image/png');
    expect(parts[1].content.toString()).toBe('PNGDATA');
  });

  it('sends HEAD', async () => {
    const request = prepared({ method: 'HEAD', url: 'api.test/h', headers: [row('X-A', '1')] });
    const got = await send(request);
    expect(got.method).toBe('HEAD');
    expect(got.url).toBe('/h');
    expectHeaders(got, request);
  });

  it('sends PUT with a URL-encoded body and a custom method', async () => {
    const request = prepared({
      method: 'PUT',
      url: 'api.test/put/:id',
      pathVariables: [row('id', '42')],
      body: { ...defaultBody(), mode: 'urlencoded', urlencoded: [row('a b', "c&d'e")] },
    });
    const got = await send(request);
    expect(got.method).toBe('PUT');
    expect(got.url).toBe('/put/42');
    expectHeaders(got, request);
    expect(got.body.toString()).toBe("a%20b=c%26d'e");

    const purge = await send(prepared({ method: 'purge', url: 'api.test/cache' }));
    expect(purge.method).toBe('PURGE');
  });
});

// --- Pasted commands: what curl sends against what the app would send after the paste. ---

/** Aspects of a request that may differ on purpose, each with the reason. */
type Aspect = 'contentType' | 'auth' | 'cookie';

interface PasteCase {
  name: string;
  /** The pasted text; U is the URL base, D the test's folder. */
  command: string;
  differs?: Partial<Record<Aspect, string>>;
}

const JSON_LOOKING =
  'a body that looks like JSON is labelled application/json; curl labels any -d body as a form';
const TEXT_BODY =
  'a body that is not name=value pairs is labelled text/plain; curl labels any -d body as a form';

const PASTE_CASES: PasteCase[] = [
  {
    name: 'method and JSON data',
    // As typed ("post") the method is upper-cased by the app and sent as is by curl, which the
    // test server cannot read; the unit tests hold that rule.
    command: `curl -X POST U/items --data '{"a":1}'`,
    differs: { contentType: JSON_LOOKING },
  },
  { name: 'URL-encoded data', command: 'curl U/form -d a=1 -d b=x%20y' },
  { name: 'data in the query with -G', command: `curl -G U/q -d q=1 --data-urlencode 'n=a b'` },
  { name: 'empty and ordinary headers', command: `curl U/h -H 'X-Empty;' -H 'Accept: */*'` },
  {
    name: 'form file and text fields',
    command: `curl U/f -F 'f=@D/a.png;type=image/png' -F 'n=v'`,
  },
  { name: 'basic auth with a colon in the password', command: 'curl -u user:pa:ss U/auth' },
  { name: 'clustered flags and skipped options', command: 'curl -sSLk -o D/out.txt U/flags -m 5' },
  {
    name: 'backslash continuations',
    command: `curl -X PUT \\\n  'U/cont?x=1' \\\n  -H 'A: b' \\\n  --data-raw 'a=1&b=2'`,
  },
  {
    name: 'value options the request does not use',
    command: `curl --trace-ascii D/trace.txt --capath D -D D/headers.txt --cert-type PEM U/skip`,
  },
  {
    name: '--url-query pairs',
    command: `curl 'U/search?x=1' --url-query 'q=a b' --url-query '=c&d' --url-query '+raw%2Fok'`,
  },
  { name: '-u with --digest', command: 'curl --digest -u ann:secret U/digest' },
  { name: '-u with --anyauth', command: 'curl --anyauth -u ann:secret U/any' },
  { name: '-u with --negotiate', command: 'curl --negotiate -u ann:secret U/negotiate' },
  {
    name: '-u with --ntlm',
    command: 'curl --ntlm -u ann:secret U/ntlm',
    differs: { auth: 'curl starts an NTLM handshake, which the app cannot make' },
  },
  {
    name: '-u with --aws-sigv4',
    command: `curl --aws-sigv4 'aws:amz:eu-west-1:s3' -u key:secret U/aws`,
    differs: { auth: 'curl signs the request with AWS Signature 4, which the app cannot do' },
  },
  { name: 'repeated --json', command: `curl U/json --json '{"a":' --json '1}'` },
  {
    name: '--json with an Accept header',
    command: `curl U/json --json '[1]' -H 'Accept: text/plain'`,
  },
  {
    name: 'continuations inside double quotes',
    command: `curl "U/a\\\nb" -H "X-A: 1\\\n2"`,
  },
  { name: 'an unknown $-quote escape', command: `curl U/d -H $'X-E: a\\\\qb\\tc'` },
  { name: 'a command ended by ;', command: `curl U/semi -H 'A: 1'; echo done` },
  { name: 'a command ended by &&', command: `curl U/and -d x=1 && true` },
  { name: 'a command ended by ||', command: `curl U/or -H 'A: 1' || true` },
  { name: 'a command ended by |', command: `curl U/pipe -H 'A: 1' | cat` },
  { name: 'a comment', command: `curl U/comment -H 'A: 1' # -H 'B: 2'` },
  { name: 'URL-encoded keys', command: `curl U/keys -d 'key+with+space=1&k%C3%A9=v+w'` },
  {
    name: 'form text fields with a type',
    command: `curl U/types -F 'j={"a":1};type=application/json' -F 'q="x;y"' -F 'c=v;type=text/plain; charset=utf-8'`,
  },
  {
    name: 'a -b cookie and a Cookie header',
    command: `curl U/cookie -b 'a=1' -H 'Cookie: b=2'`,
    differs: {
      cookie: 'the app keeps both; curl lets the Cookie header replace the -b cookie',
    },
  },
  {
    name: 'a body file',
    command: `curl U/bin --data-binary @D/body.bin -H 'Content-Type: application/octet-stream'`,
  },
  { name: 'HEAD', command: 'curl -I U/head -H "X-A: 1"' },
  {
    name: 'text data with --url',
    command: `curl --url U/put -X PUT -d 'plain text'`,
    differs: { contentType: TEXT_BODY },
  },
];

const pasteScope = createScope([]);

function localCurl(command: string): string {
  return command.replace(
    /^\s*curl/,
    `curl -s -o /dev/null --noproxy '*' --connect-to ::127.0.0.1:${port}`,
  );
}

async function run(command: string): Promise<Received> {
  const before = received.length;
  await runCurl(localCurl(command));
  expect(received.length, command).toBe(before + 1);
  return received[before];
}

const AUTH_HEADERS = /^(authorization|x-amz-.*)$/;
// Headers the transfer adds by itself, with curl's values (libcurl's own in the app).
function automatic(name: string, values: string[]): boolean {
  if (['host', 'content-length', 'expect'].includes(name)) return true;
  if (name === 'user-agent') return values.every((v) => v.startsWith('curl/'));
  return name === 'accept' && values.length === 1 && values[0] === '*/*';
}

const sameEscapes = (text: string) => text.replace(/%[0-9a-f]{2}/gi, (e) => e.toUpperCase());
const withoutBoundary = (value: string) => value.replace(/;\s*boundary=.*$/i, '');

function grouped(pairs: [string, string][], skip: (name: string) => boolean) {
  const out = new Map<string, string[]>();
  for (const [k, v] of pairs) {
    const name = k.toLowerCase();
    if (skip(name)) continue;
    out.set(name, [...(out.get(name) ?? []), v]);
  }
  return out;
}

/**
 * The differences between what the server got and the prepared request the app would send, by
 * aspect. Form bodies are compared as decoded pairs: the app encodes them its own way.
 */
function differences(got: Received, request: HttpRequest, allowed: Set<string>): string[] {
  const out: string[] = [];
  if (got.method !== request.method) out.push(`method ${got.method} ≠ ${request.method}`);
  const path = request.url.replace(/^[a-z]+:\/\/[^/?#]*/i, '').replace(/#.*$/, '') || '/';
  if (sameEscapes(got.url) !== sameEscapes(path)) out.push(`url ${got.url} ≠ ${path}`);

  const skip = (name: string) =>
    (allowed.has('auth') && AUTH_HEADERS.test(name)) ||
    (allowed.has('cookie') && name === 'cookie') ||
    name === 'content-type';
  const sent = grouped(
    request.headers.map((h) => [h.key, h.value]),
    skip,
  );
  const seen = grouped(got.headers, skip);
  for (const [name, values] of sent) {
    if (JSON.stringify(seen.get(name) ?? []) !== JSON.stringify(values)) {
      out.push(`header ${name}: ${JSON.stringify(seen.get(name))} ≠ ${JSON.stringify(values)}`);
    }
  }
  for (const [name, values] of seen) {
    if (!sent.has(name) && !automatic(name, values)) out.push(`extra header ${name}: ${values}`);
  }

  const type = (pairs: [string, string][]) =>
    withoutBoundary(pairs.find(([k]) => k.toLowerCase() === 'content-type')?.[1] ?? '');
  const gotType = type(got.headers);
  const sentType =
    request.body.kind === 'multipart'
      ? 'multipart/form-data'
      : type(request.headers.map((h) => [h.key, h.value]));
  if (!allowed.has('contentType') && gotType !== sentType) {
    out.push(`content type ${gotType} ≠ ${sentType}`);
  }

  const body = request.body;
  if (body.kind === 'none') {
    if (got.body.length > 0) out.push(`body ${got.body.toString()} ≠ none`);
  } else if (body.kind === 'text' && /x-www-form-urlencoded/i.test(sentType)) {
    const pairs = (text: string) => JSON.stringify([...new URLSearchParams(text)]);
    if (pairs(got.body.toString()) !== pairs(body.text)) {
      out.push(`form ${got.body.toString()} ≠ ${body.text}`);
    }
  } else if (body.kind === 'text') {
    if (!got.body.equals(Buffer.from(body.text))) out.push(`body ${got.body} ≠ ${body.text}`);
  } else if (body.kind === 'file') {
    if (!got.body.equals(readFileSync(body.path))) out.push(`body ≠ file ${body.path}`);
  } else {
    const parts = multipartParts(
      got.headers.find(([k]) => /content-type/i.test(k))?.[1] ?? '',
      got.body,
    );
    const describe = (p: { name: string; filename?: string; type?: string; content: string }) =>
      JSON.stringify(p);
    const gotParts = parts.map((p) => {
      const disposition = p.head['content-disposition'] ?? '';
      const filename = /filename="([^"]*)"/.exec(disposition)?.[1];
      return describe({
        name: /name="([^"]*)"/.exec(disposition)?.[1] ?? '',
        ...(filename !== undefined ? { filename } : {}),
        ...(p.head['content-type'] &&
        (filename === undefined || body.parts.some((x) => x.contentType))
          ? { type: p.head['content-type'] }
          : {}),
        content: p.content.toString('latin1'),
      });
    });
    const sentParts = body.parts.map((p) =>
      describe({
        name: p.name,
        ...(p.filePath !== undefined ? { filename: basename(p.filePath) } : {}),
        ...(p.contentType ? { type: p.contentType } : {}),
        content:
          p.filePath !== undefined
            ? readFileSync(p.filePath).toString('latin1')
            : Buffer.from(p.value ?? '').toString('latin1'),
      }),
    );
    if (JSON.stringify(gotParts) !== JSON.stringify(sentParts)) {
      out.push(`parts ${gotParts} ≠ ${sentParts}`);
    }
  }
  return out;
}

describe.skipIf(!available)('pasted commands send what curl sends', () => {
  beforeAll(() => {
    writeFileSync(join(dir, 'a.png'), 'PNGDATA');
    writeFileSync(join(dir, 'body.bin'), Buffer.from([0, 1, 2, 255, 13, 10, 38]));
  });

  it.each(PASTE_CASES)('$name', async ({ command, differs }) => {
    const text = command
      .replace(/\bU\//g, 'http://api.test/')
      .replace(/\bD\//g, dir + '/')
      .replace(/ D( |$)/g, ` ${dir}$1`);
    const parsed = parseCurlCommand(text);
    expect(parsed, text).not.toBeNull();
    const { request } = prepare(parsed!.request, pasteScope, [], DEFAULT_PREPARE_OPTIONS);

    const allowed = new Set(Object.keys(differs ?? {}));
    const fromCurl = await run(text);
    expect(differences(fromCurl, request, allowed), text).toEqual([]);
    // A case that names a difference must still have one.
    if (allowed.size > 0) expect(differences(fromCurl, request, new Set())).not.toEqual([]);

    // Copy as cURL of the pasted request sends exactly what the app sends.
    const copied = generateCurl(request, { followRedirects: false, insecure: false });
    const fromCopy = await run(copied);
    expect(differences(fromCopy, request, new Set()), copied).toEqual([]);
  });
});
