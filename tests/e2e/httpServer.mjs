// A loopback HTTP server the journeys send requests to. Nothing here resolves a host name or
// leaves 127.0.0.1. Routes:
//   ANY /echo[/...]           JSON of method, path, query, headers and the body (text and base64)
//   ANY /status/:code         that status with a small JSON body ({"status": code})
//   ANY /delay/:ms            answers /echo's JSON after ms milliseconds
//   GET /redirect/:n          n redirects (302) down to /echo; ?status=307 picks the code
//   GET /redirect-to?url=U    one redirect to U (a path on this server)
//   GET /gzip                 a gzip-encoded JSON body
//   GET /cookies              the cookies the request carried, as JSON
//   GET /cookies/set?a=1&b=2  sets each pair (path=/), then answers /cookies
//   GET /cookies/delete?a     expires each named cookie, then answers /cookies
//   GET /bytes/:size?type=T   exactly size bytes of a body of type json, text, html, xml, csv,
//                             binary (octet-stream) or png (a PNG header then filler)
//   GET /html, GET /xml       a small page / document
//   GET /no-content           204 without a body
//   GET /set-cookie?h=V&h=W   one Set-Cookie header per h, exactly as given
// Every answer carries Content-Length unless ?chunked=1 is given.
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';

const TYPES = {
  json: 'application/json; charset=utf-8',
  text: 'text/plain; charset=utf-8',
  html: 'text/html; charset=utf-8',
  xml: 'application/xml; charset=utf-8',
  csv: 'text/csv; charset=utf-8',
  binary: 'application/octet-stream',
  png: 'image/png',
};

/** A body of exactly `size` bytes that is valid for its type when the size allows it. */
export function sizedBody(size, type = 'text') {
  const fill = (prefix, unit, suffix) => {
    const room = Math.max(0, size - prefix.length - suffix.length);
    const middle = unit.repeat(Math.ceil(room / unit.length)).slice(0, room);
    const text = prefix + middle + suffix;
    return Buffer.from(text.length > size ? text.slice(0, size) : text, 'latin1');
  };
  switch (type) {
    case 'json': {
      // An array of numbered records, padded inside the last string to the exact size.
      if (size < 16) return fill('', ' ', '');
      const records = [];
      let length = 2;
      for (let i = 0; ; i++) {
        const record = `{"id":${i},"name":"user ${i}","active":${i % 2 === 0},"tags":["a","b"]}`;
        if (length + record.length + 1 + 24 > size) break;
        records.push(record);
        length += record.length + (records.length > 1 ? 1 : 0);
      }
      const head = `[${records.join(',')}${records.length ? ',' : ''}{"pad":"`;
      return fill(head, 'x', '"}]');
    }
    case 'html':
      return fill('<!doctype html><html><body><p>', 'lorem ipsum ', '</p></body></html>');
    case 'xml':
      return fill('<?xml version="1.0"?><root><v>', 'data ', '</v></root>');
    case 'csv':
      return fill('id,name\n', '1,row\n', '');
    case 'binary': {
      const out = Buffer.alloc(size);
      for (let i = 0; i < size; i++) out[i] = (i * 31 + 7) & 0xff;
      return out;
    }
    case 'png': {
      const magic = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      const out = Buffer.alloc(size);
      magic.copy(out, 0, 0, Math.min(size, magic.length));
      return out;
    }
    default:
      return fill('', 'The quick brown fox jumps over the lazy dog.\n', '');
  }
}

function parseCookies(header) {
  const out = {};
  for (const part of String(header ?? '').split(';')) {
    const at = part.indexOf('=');
    if (at > 0) out[part.slice(0, at).trim()] = part.slice(at + 1).trim();
  }
  return out;
}

/**
 * Starts the server on a free loopback port. Resolves to `{ url, port, requests, close() }`;
 * `requests` lists what arrived (method, path, headers), newest last. Call `close()` in a
 * `finally`.
 */
export async function startHttpServer() {
  const requests = [];
  const sockets = new Set();
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const url = new URL(req.url, 'http://127.0.0.1');
      requests.push({
        method: req.method,
        path: url.pathname,
        query: url.search,
        headers: req.headers,
      });
      handle(req, res, url, body).catch((error) => {
        if (!res.headersSent) res.writeHead(500, { 'Content-Type': TYPES.text });
        res.end(String(error?.stack ?? error));
      });
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  const send = (res, url, status, type, payload, extra = {}) => {
    const headers = { 'Content-Type': type, ...extra };
    if (url.searchParams.get('chunked') !== '1') headers['Content-Length'] = payload.length;
    res.writeHead(status, headers);
    res.end(payload);
  };
  const json = (res, url, status, value, extra) =>
    send(res, url, status, TYPES.json, Buffer.from(JSON.stringify(value)), extra);
  const echo = (req, url, body) => ({
    method: req.method,
    path: url.pathname,
    query: Object.fromEntries(url.searchParams),
    headers: req.headers,
    body: body.toString('utf8'),
    bodyBase64: body.toString('base64'),
  });

  async function handle(req, res, url, body) {
    const parts = url.pathname.split('/').filter(Boolean);
    const [head, arg] = parts;
    switch (head) {
      case 'echo':
        return json(res, url, 200, echo(req, url, body));
      case 'status': {
        const code = Number(arg) || 200;
        return json(res, url, code, { status: code });
      }
      case 'delay': {
        await new Promise((r) => setTimeout(r, Math.min(Number(arg) || 0, 60_000)));
        return json(res, url, 200, echo(req, url, body));
      }
      case 'redirect': {
        const n = Number(arg) || 0;
        const status = Number(url.searchParams.get('status')) || 302;
        const next = n > 1 ? `/redirect/${n - 1}${url.search}` : '/echo';
        return send(res, url, status, TYPES.text, Buffer.from(`to ${next}`), {
          Location: next,
        });
      }
      case 'redirect-to':
        return send(res, url, 302, TYPES.text, Buffer.from('moved'), {
          Location: url.searchParams.get('url') ?? '/echo',
        });
      case 'gzip': {
        const payload = gzipSync(
          Buffer.from(JSON.stringify({ gzipped: true, method: req.method })),
        );
        return send(res, url, 200, TYPES.json, payload, {
          'Content-Encoding': 'gzip',
        });
      }
      case 'cookies': {
        const jar = parseCookies(req.headers.cookie);
        const setCookies = [];
        if (arg === 'set') {
          for (const [k, v] of url.searchParams) {
            if (k === 'chunked') continue;
            setCookies.push(`${k}=${v}; Path=/`);
            jar[k] = v;
          }
        } else if (arg === 'delete') {
          for (const k of url.searchParams.keys()) {
            setCookies.push(`${k}=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT`);
            delete jar[k];
          }
        }
        return json(
          res,
          url,
          200,
          { cookies: jar },
          setCookies.length ? { 'Set-Cookie': setCookies } : {},
        );
      }
      case 'bytes': {
        const size = Math.max(0, Math.min(Number(arg) || 0, 1 << 30));
        const type = url.searchParams.get('type') ?? 'text';
        return send(res, url, 200, TYPES[type] ?? TYPES.text, sizedBody(size, type));
      }
      case 'no-content':
        res.writeHead(204);
        return res.end();
      case 'set-cookie':
        return json(
          res,
          url,
          200,
          { set: url.searchParams.getAll('h') },
          { 'Set-Cookie': url.searchParams.getAll('h') },
        );
      case 'html':
        return send(
          res,
          url,
          200,
          TYPES.html,
          Buffer.from(
            '<!doctype html><html><head><title>Test</title></head><body><h1>Hello</h1></body></html>',
          ),
        );
      case 'xml':
        return send(
          res,
          url,
          200,
          TYPES.xml,
          Buffer.from('<?xml version="1.0"?><note><to>Tove</to><body>Hi</body></note>'),
        );
      default:
        return json(res, url, 404, {
          error: 'no such route',
          path: url.pathname,
        });
    }
  }

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    requests,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
