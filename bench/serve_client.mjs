// Starts `quenderby --serve` on a throwaway data directory and calls its commands as the page
// does. Loopback only.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export async function startServe(binary) {
  const dataDir = mkdtempSync(join(tmpdir(), 'qd-serve-'));
  const child = spawn(binary, ['--serve'], {
    env: { ...process.env, QUENDERBY_DATA_DIR: dataDir },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const firstLine = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`quenderby --serve ended with ${code}`)));
  });
  const match = /Serving on (http:\/\/127\.0\.0\.1:\d+)\/\?token=(\S+)/.exec(firstLine);
  if (!match) throw new Error(`unexpected first line: ${firstLine}`);
  const [, origin, token] = match;
  return {
    pid: child.pid,
    async call(command, args = {}) {
      const response = await fetch(`${origin}/ipc/${command}`, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          'X-Quenderby-Token': token,
          Origin: origin,
        },
        body: JSON.stringify(args),
      });
      const value = await response.json();
      if (response.status !== 200) throw new Error(`${command}: ${JSON.stringify(value)}`);
      return value;
    },
    async stop() {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
