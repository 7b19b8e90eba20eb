#!/usr/bin/env node
// Runs every tests/e2e/*.e2e.mjs journey against a real `quenderby --serve` in headless Chromium.
//
//   node tests/e2e/run.mjs <path-to-quenderby> [name-filter]
//
// Prints one line per test and a final "N passed, M failed"; exits non-zero on any failure.
// A failing test leaves screenshots of its pages in artifacts/e2e/.
import { accessSync, constants, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { registered } from './harness.mjs';
import { startServer } from './server.mjs';
import { startHttpServer } from './httpServer.mjs';
import { SCREENS_DIR, shoot } from './shoot.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');
const artifacts = join(root, 'artifacts', 'e2e');
const TEST_TIMEOUT_MS = 120_000;
const APP_TIMEOUT_MS = 30_000;

const [binaryArg, filter] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: node tests/e2e/run.mjs <path-to-quenderby> [name-filter]');
  process.exit(2);
}
const binary = resolve(binaryArg);
try {
  accessSync(binary, constants.X_OK);
} catch {
  console.error(`e2e: ${binary} is not an executable`);
  process.exit(2);
}

const live = new Set();
let interrupted = false;
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, async () => {
    interrupted = true;
    await Promise.allSettled([...live].map((s) => s.stop()));
    process.exit(130);
  });
}

function safeName(name) {
  return name
    .replace(/[^A-Za-z0-9._-]+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, 80);
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function runOne(browser, t) {
  if (!t.serve) {
    await withTimeout(
      Promise.resolve().then(() => t.fn({})),
      TEST_TIMEOUT_MS,
      t.name,
    );
    return;
  }
  let server = await startServer(binary);
  live.add(server);
  // Data directories of servers stopped by restart(), removed when the test ends.
  const keptData = [];
  const contexts = [];
  const httpServers = [];
  const pageErrors = new WeakMap();

  const newPage = async (options = {}) => {
    const context = await browser.newContext(options);
    contexts.push(context);
    const page = await context.newPage();
    const errors = [];
    pageErrors.set(page, errors);
    page.on('console', (msg) => {
      if (msg.type() === 'error') errors.push(msg.text());
    });
    page.on('pageerror', (e) => errors.push(`uncaught: ${e.message}`));
    return page;
  };

  const ctx = {
    get server() {
      return server;
    },
    page: await newPage(),
    newPage,
    errors: (page) => [...(pageErrors.get(page) ?? [])],
    shoot,
    /** A loopback HTTP server for the page to send to (see httpServer.mjs); closed after the test. */
    async httpServer() {
      const started = await startHttpServer();
      httpServers.push(started);
      return started;
    },
    /**
     * Stops the server, keeping its data, and starts another on the same data directory, as a
     * restart of the app; `server` is the new one afterwards. Pages of the old one are stale.
     */
    async restart() {
      const dataDir = server.dataDir;
      keptData.push(dataDir);
      await server.stop({ keepData: true });
      live.delete(server);
      server = await startServer(binary, { env: { QUENDERBY_DATA_DIR: dataDir } });
      live.add(server);
      return server;
    },
    async openApp(page = ctx.page) {
      await page.goto(server.url, { timeout: APP_TIMEOUT_MS });
      // The app has booted once the frame or the boot error block is there.
      await page.waitForSelector('#root > .app, #root > .boot-error', {
        timeout: APP_TIMEOUT_MS,
      });
      return page;
    },
    async waitForText(page, selector, text) {
      try {
        await page.waitForFunction(
          ([s, t]) => document.querySelector(s)?.textContent === t,
          [selector, text],
          { timeout: APP_TIMEOUT_MS },
        );
      } catch {
        const shown = await page
          .$eval(selector, (el) => el.textContent)
          .catch(() => '(no such element)');
        throw new Error(
          `${selector} shows ${JSON.stringify(shown)}, expected ${JSON.stringify(text)}`,
        );
      }
    },
  };

  try {
    await withTimeout(
      Promise.resolve().then(() => t.fn(ctx)),
      TEST_TIMEOUT_MS,
      t.name,
    );
  } catch (error) {
    mkdirSync(artifacts, { recursive: true });
    let index = 0;
    for (const context of contexts) {
      for (const page of context.pages()) {
        const file = join(artifacts, `${safeName(t.name)}-${index++}.png`);
        await page.screenshot({ path: file, fullPage: true }).catch(() => {});
      }
    }
    error.serverStderr = server.stderr;
    throw error;
  } finally {
    await Promise.allSettled(contexts.map((c) => c.close()));
    await Promise.allSettled(httpServers.map((h) => h.close()));
    await server.stop();
    live.delete(server);
    for (const dir of keptData) rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const files = readdirSync(here)
    .filter((f) => f.endsWith('.e2e.mjs'))
    .sort();
  for (const file of files) await import(pathToFileURL(join(here, file)).href);
  const tests = registered.filter((t) => !filter || t.name.includes(filter));
  if (tests.length === 0) {
    console.error('e2e: no tests to run');
    return 1;
  }

  // Screenshots of an earlier run would be mistaken for this one's.
  rmSync(artifacts, { recursive: true, force: true });
  if (!filter) rmSync(SCREENS_DIR, { recursive: true, force: true });
  let passed = 0;
  let failed = 0;
  const browser = await launchBrowser();
  try {
    for (const t of tests) {
      if (interrupted) break;
      const started = Date.now();
      try {
        await runOne(browser, t);
        passed++;
        console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${t.name} (${Date.now() - started} ms)`);
        console.log(
          `     ${String(error?.stack ?? error)
            .split('\n')
            .join('\n     ')}`,
        );
        if (error?.serverStderr) console.log(`     server stderr:\n${error.serverStderr}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  async (error) => {
    console.error(error);
    await Promise.allSettled([...live].map((s) => s.stop()));
    console.log('0 passed, 1 failed');
    process.exit(1);
  },
);
