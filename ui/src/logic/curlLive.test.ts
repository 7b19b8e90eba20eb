// Runs generated commands with the real curl tool against a loopback server, so quoting and
// option choices are checked by the program that will actually read them.
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { generateCurl } from './curl';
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
