// A loopback server that records every request it gets, bytes included, for journeys that
// compare what two clients sent. Nothing here leaves 127.0.0.1.
import { createServer } from 'node:http';

/** Records every request (method, path, headers, body bytes); /slow/:ms answers late, /status/:n with n. */
export async function startRecorder() {
  const seen = [];
  const sockets = new Set();
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      seen.push({
        method: req.method,
        url: req.url,
        headers: req.rawHeaders,
        body,
      });
      const slow = /^\/slow\/(\d+)/.exec(req.url);
      const status = /^\/status\/(\d+)/.exec(req.url);
      const answer = () => {
        if (res.destroyed) return;
        const text = JSON.stringify({ path: req.url, n: seen.length });
        res.writeHead(status ? Number(status[1]) : 200, {
          'Content-Type': 'application/json',
          'Content-Length': Buffer.byteLength(text),
        });
        res.end(text);
      };
      if (slow) setTimeout(answer, Number(slow[1]));
      else answer();
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    seen,
    close: () => {
      for (const s of sockets) s.destroy();
      return new Promise((r) => server.close(r));
    },
  };
}
