// A loopback HTTPS update service for the update journeys: a throwaway certificate and minisign
// key, a manifest offering a version, and a signed archive whose "quenderby" only records that
// it was started (so an install in a journey replaces a scratch file and "restarts" into it).
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { arch, tmpdir } from 'node:os';
import { join } from 'node:path';

const PLATFORM = `linux-${{ x64: 'x86_64', arm64: 'aarch64', arm: 'armv7', ia32: 'i686' }[arch()] ?? 'unknown'}`;

/**
 * Starts the service. `offer(version, notes)` sets what the manifest offers; `hits` counts the
 * manifest fetches; `env` holds the variables that point a test build at it; `close()` ends it
 * and removes its files.
 */
export async function startUpdateServer({ version = '9.0.0', notes = 'Faster sends' } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'qd-e2e-updates-'));
  const run = (cmd, args) =>
    execFileSync(cmd, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  run('openssl', [
    'req',
    '-x509',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-days',
    '2',
    '-subj',
    '/CN=localhost',
    '-addext',
    'subjectAltName=DNS:localhost,IP:127.0.0.1',
    '-keyout',
    'tls.key',
    '-out',
    'tls.crt',
  ]);
  run('minisign', ['-G', '-W', '-p', 'key.pub', '-s', 'key.sec']);

  // The archive's program writes its arguments beside itself when the restart starts it.
  mkdirSync(join(dir, 'pkg'));
  writeFileSync(join(dir, 'pkg', 'quenderby'), '#!/bin/sh\necho "$@" > "$0.started"\n');
  chmodSync(join(dir, 'pkg', 'quenderby'), 0o755);
  run('tar', ['-czf', 'quenderby.tar.gz', '-C', 'pkg', 'quenderby']);
  run('minisign', ['-S', '-s', 'key.sec', '-m', 'quenderby.tar.gz', '-t', 'file:quenderby.tar.gz']);
  const archive = readFileSync(join(dir, 'quenderby.tar.gz'));
  const signature = readFileSync(join(dir, 'quenderby.tar.gz.minisig'), 'utf8');
  const pubkey = readFileSync(join(dir, 'key.pub')).toString('base64');

  // The "installed" program the update replaces: a scratch file, never the binary under test.
  const target = join(dir, 'app', 'quenderby');
  mkdirSync(join(dir, 'app'));
  writeFileSync(target, '#!/bin/sh\necho old\n');
  chmodSync(target, 0o755);

  let offered = { version, notes };
  const state = { hits: 0, downloads: 0 };
  const server = createServer(
    { key: readFileSync(join(dir, 'tls.key')), cert: readFileSync(join(dir, 'tls.crt')) },
    (req, res) => {
      if (req.url === '/latest.json') {
        state.hits += 1;
        const base = `https://127.0.0.1:${server.address().port}`;
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(
          JSON.stringify({
            version: offered.version,
            notes: offered.notes,
            pub_date: '2026-12-01T00:00:00Z',
            platforms: { [PLATFORM]: { url: `${base}/quenderby.tar.gz`, signature } },
          }),
        );
      } else if (req.url === '/quenderby.tar.gz') {
        state.downloads += 1;
        res.writeHead(200, {
          'content-type': 'application/gzip',
          'content-length': archive.length,
        });
        res.end(archive);
      } else {
        res.writeHead(404);
        res.end();
      }
    },
  );
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const endpoint = `https://127.0.0.1:${server.address().port}/latest.json`;
  return {
    get hits() {
      return state.hits;
    },
    get downloads() {
      return state.downloads;
    },
    target,
    /** Where the restarted "program" writes the arguments it was started with. */
    startedFile: `${target}.started`,
    offer(v, n = null) {
      offered = { version: v, notes: n };
    },
    env: {
      QUENDERBY_TEST_UPDATE_ENDPOINT: endpoint,
      QUENDERBY_TEST_UPDATE_PUBKEY: pubkey,
      QUENDERBY_TEST_UPDATE_CA_FILE: join(dir, 'tls.crt'),
      QUENDERBY_TEST_UPDATE_TARGET: target,
    },
    async close() {
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
