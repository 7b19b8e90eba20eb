// The widgets test page (ui/widgets.html) and the editor benchmark page (ui/bench.html): built
// from the current sources into a temporary folder and served from 127.0.0.1 by a small static
// server, on the in-memory preview adapter. Nothing of it goes into the application's bundle.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const ui = join(root, 'ui');

let built = null;

/** Builds the pages once per process; the folder is removed when the process exits. */
export function buildWidgetsPage() {
  if (built) return built;
  const out = mkdtempSync(join(tmpdir(), 'qd-widgets-'));
  process.once('exit', () => rmSync(out, { recursive: true, force: true }));
  built = new Promise((resolvePromise, reject) => {
    const child = spawn(
      process.execPath,
      [
        join(ui, 'node_modules', 'vite', 'bin', 'vite.js'),
        'build',
        '--config',
        'vite.widgets.config.ts',
        '--logLevel',
        'error',
      ],
      {
        cwd: ui,
        env: { ...process.env, QD_WIDGETS_OUT: out },
        stdio: ['ignore', 'ignore', 'pipe'],
      },
    );
    let stderr = '';
    child.stderr.on('data', (c) => (stderr += c));
    child.once('exit', (code) =>
      code === 0 ? resolvePromise(out) : reject(new Error(`widgets page build failed:\n${stderr}`)),
    );
  });
  return built;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

/** Serves `dir` on a free loopback port; `close()` stops it. */
export function serveDir(dir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(dir, path === '/' ? 'widgets.html' : path));
    if (!file.startsWith(dir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      res.writeHead(200, {
        'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
      });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolvePromise) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolvePromise({
        url: `http://127.0.0.1:${port}`,
        close: () => new Promise((r) => server.close(() => r())),
      });
    });
  });
}
