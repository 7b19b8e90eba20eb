// A small W3C WebDriver client for WebKitWebDriver, plus process helpers for the desktop tests.
// Everything listens on and talks to 127.0.0.1 only.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Polls check until it returns something truthy; throws after timeoutMs. */
export async function waitFor(
  check,
  { timeoutMs = 20000, intervalMs = 50, what = 'condition' } = {},
) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

export function childPids(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

/** Alive and not a zombie. */
export function isRunning(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

export class WebDriver {
  constructor({ env }) {
    this.env = env;
    this.process = null;
    this.base = null;
    this.session = null;
  }

  async start() {
    const port = await freePort();
    this.base = `http://127.0.0.1:${port}`;
    // Its own process group, so stopping it also stops the app it launched.
    this.process = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: this.env,
      stdio: ['ignore', 'inherit', 'inherit'],
      detached: true,
    });
    await waitFor(async () => (await this.raw('GET', '/status')).value?.ready !== undefined, {
      what: 'WebKitWebDriver to listen',
    });
  }

  async raw(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60000),
    });
    const text = await response.text();
    return text ? JSON.parse(text) : {};
  }

  async cmd(method, path, body) {
    const answer = await this.raw(method, `/session/${this.session}${path}`, body);
    if (answer.value && answer.value.error) {
      throw new Error(`${method} ${path}: ${answer.value.error}: ${answer.value.message}`);
    }
    return answer.value;
  }

  async newSession(binary, args) {
    const answer = await this.raw('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    if (!answer.value || answer.value.error) {
      throw new Error(`new session failed: ${JSON.stringify(answer.value)}`);
    }
    this.session = answer.value.sessionId;
    return answer.value;
  }

  /** The app the driver launched. */
  appPid() {
    return this.process ? childPids(this.process.pid).find(isRunning) : undefined;
  }

  execute(script, args = []) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, args = []) {
    return this.cmd('POST', '/execute/async', { script, args });
  }

  /** Presses keys together: modifiers first, released in reverse order. */
  async chord(...keys) {
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...keys.reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    await this.cmd('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions }],
    });
  }

  async deleteSession() {
    if (!this.session) return;
    try {
      await this.raw('DELETE', `/session/${this.session}`);
    } catch {
      // the app may already be gone
    }
    this.session = null;
  }

  async stop() {
    await this.deleteSession();
    if (this.process && this.process.exitCode === null) {
      const exited = new Promise((resolve) => this.process.once('exit', resolve));
      try {
        process.kill(-this.process.pid, 'SIGTERM');
      } catch {
        // already gone
      }
      await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
      try {
        process.kill(-this.process.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    this.process = null;
  }
}

/**
 * Real key presses through the X server (XTEST), as a user's keyboard makes them. WebDriver's own
 * key actions go straight into the page and so never meet the window's menu accelerators.
 */
export function pressKeys(pid, ...keys) {
  xdotoolOnWindow(pid, 'key', '--clearmodifiers', ...keys);
}

export function typeText(pid, text) {
  xdotoolOnWindow(pid, 'type', '--delay', '20', text);
}

// Focuses the app's visible window, then runs the xdotool command on it.
function xdotoolOnWindow(pid, ...command) {
  const windows = execFileSync('xdotool', [
    'search',
    '--all',
    '--onlyvisible',
    '--pid',
    String(pid),
    '--name',
    '^Quenderby$',
  ])
    .toString()
    .trim()
    .split('\n');
  execFileSync('xdotool', ['windowfocus', '--sync', windows[0], ...command]);
}

export const Keys = { control: '\uE009', shift: '\uE008', alt: '\uE00A' };
