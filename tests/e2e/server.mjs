// Starts `quenderby --serve` on a free loopback port with a data directory of its own, and talks
// to it the way the page does.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const READY_LINE = /^Serving on (http:\/\/127\.0\.0\.1:(\d+))\/\?token=([A-Za-z0-9_-]+)$/;
// Sanitizer builds start slowly on a busy machine; this bounds a hang, it is not a pause.
const START_TIMEOUT_MS = 60_000;
const STOP_TIMEOUT_MS = 10_000;

/**
 * Resolves once the server has printed its address. `stop()` ends it and waits for the exit;
 * call it in a `finally`.
 */
export async function startServer(binary, { env = {}, args = [] } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'qd-e2e-data-'));
  const child = spawn(binary, ['--serve', '--port', '0', ...args], {
    env: { ...process.env, QUENDERBY_DATA_DIR: dataDir, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal })),
  );

  // `keepData` leaves the data directory for the caller to inspect; a later stop removes it.
  const stop = async ({ keepData = false } = {}) => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
      await exited;
      clearTimeout(timer);
    }
    if (!keepData) rmSync(dataDir, { recursive: true, force: true });
    return exited;
  };

  const lines = createInterface({ input: child.stdout });
  let ready;
  try {
    ready = await new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`no address from ${binary} within ${START_TIMEOUT_MS} ms`)),
        START_TIMEOUT_MS,
      );
      lines.once('line', (line) => {
        clearTimeout(timer);
        const m = READY_LINE.exec(line.trim());
        if (m)
          resolve({
            url: line.trim().slice('Serving on '.length),
            origin: m[1],
            port: Number(m[2]),
            token: m[3],
          });
        else reject(new Error(`unexpected first line from the server: ${JSON.stringify(line)}`));
      });
      child.once('error', (e) => {
        clearTimeout(timer);
        reject(e);
      });
      exited.then(({ code, signal }) => {
        clearTimeout(timer);
        reject(
          new Error(`server exited (code ${code}, signal ${signal}) before serving:\n${stderr}`),
        );
      });
    });
  } catch (error) {
    await stop();
    throw error;
  }
  // Keep draining stdout so a chatty server never blocks on a full pipe.
  lines.on('line', () => {});

  const server = {
    ...ready,
    dataDir,
    pid: child.pid,
    get stderr() {
      return stderr;
    },
    stop,
    /** Raw HTTP against the server; `headers` replace the defaults. */
    http(method, path, { headers = {}, body } = {}) {
      return new Promise((resolve, reject) => {
        const req = request(
          {
            host: '127.0.0.1',
            port: ready.port,
            method,
            path,
            headers: { Host: `127.0.0.1:${ready.port}`, ...headers },
          },
          (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () =>
              resolve({
                status: res.statusCode,
                headers: res.headers,
                body: Buffer.concat(chunks),
              }),
            );
            res.on('error', reject);
          },
        );
        req.on('error', reject);
        req.end(body);
      });
    },
    /** One command, as the page's bridge calls it; rejects with the back end's error value. */
    async ipc(command, args = {}) {
      const res = await server.http('POST', `/ipc/${command}`, {
        headers: {
          'Content-Type': 'application/json',
          'X-Quenderby-Token': ready.token,
          Origin: ready.origin,
        },
        body: JSON.stringify(args),
      });
      const type = String(res.headers['content-type'] ?? '');
      const value = type.startsWith('application/json')
        ? JSON.parse(res.body.toString('utf8'))
        : res.body;
      if (res.status === 200) return value;
      const error = new Error(`${command} answered ${res.status}: ${res.body.toString('utf8')}`);
      error.value = value;
      error.status = res.status;
      throw error;
    },
  };
  return server;
}
