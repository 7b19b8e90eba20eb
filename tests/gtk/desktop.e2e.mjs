// End-to-end checks of the desktop window, driven through WebKitWebDriver: the page over qd://,
// the command channel, menu accelerators, closing, the kept window size and a screenshot.
// Usage: node tests/gtk/desktop.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriver, isRunning, pressKeys, typeText, waitFor } from './webdriver.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');
const artifacts = path.join(repo, 'artifacts');

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed += 1;
    console.log(`  ok   ${name}`);
  } else {
    failed += 1;
    console.log(`  FAIL ${name}${detail ? `: ${detail}` : ''}`);
  }
}
function eq(name, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  check(name, a === e, `got ${a}, expected ${e}`);
}

const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qd-desktop-'));
const dataDir = path.join(home, 'data');
const stateFile = path.join(home, 'config', 'com.quenderby.app', '.window-state.json');
const env = {
  PATH: process.env.PATH,
  DISPLAY: process.env.DISPLAY,
  XAUTHORITY: process.env.XAUTHORITY ?? '',
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, 'config'),
  XDG_DATA_HOME: path.join(home, 'share'),
  XDG_CACHE_HOME: path.join(home, 'cache'),
  XDG_RUNTIME_DIR: home,
  QUENDERBY_DATA_DIR: dataDir,
  NO_AT_BRIDGE: '1',
  // GTK and WebKit keep some allocations until exit by design.
  ASAN_OPTIONS: 'detect_leaks=0',
  UBSAN_OPTIONS: 'print_stacktrace=1',
};

function readState() {
  try {
    return JSON.parse(fs.readFileSync(stateFile, 'utf8')).main;
  } catch {
    return undefined;
  }
}

// Calls the bridge from the page and hands back {ok} or {error}.
const invokeScript = `
  const done = arguments[arguments.length - 1];
  window.__QUENDERBY__.invoke(arguments[0], arguments[1]).then(
    (value) => done({ ok: value === undefined ? null : value,
                      keys: value && typeof value === 'object' ? Object.keys(value) : null }),
    (error) => done({ failed: error === undefined ? null : error }));`;

async function invoke(driver, command, args = {}) {
  return driver.executeAsync(invokeScript, [command, args]);
}

async function openApp(driver) {
  await driver.newSession(binary, ['--testing']);
  return waitFor(
    () =>
      driver.execute(
        `return document.readyState === 'complete' && !!window.__QUENDERBY__ &&
           { href: location.href, title: document.title,
             bootError: !!document.querySelector('.boot-error') };`,
      ),
    { what: 'the page to load' },
  );
}

async function firstRun() {
  console.log('first run');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    const page = await openApp(driver);
    eq('the page is served from qd://localhost/', page.href, 'qd://localhost/');
    eq('the host document is the page', page.title, 'Quenderby');
    eq('the page boots without an error block', page.bootError, false);

    // Taken before any key goes through the X server: WebKit's snapshot waits for a rendering
    // update that an X focus change can hold back under Xvfb.
    fs.mkdirSync(artifacts, { recursive: true });
    const png = await driver.cmd('GET', '/screenshot');
    fs.writeFileSync(path.join(artifacts, 'desktop-window.png'), Buffer.from(png, 'base64'));
    check('a screenshot of the window is saved', png.length > 1000);

    const info = await invoke(driver, 'app_info');
    eq('app_info answers through the bridge', info.keys, ['version', 'dataDir', 'userAgent']);
    eq('app_info names the data directory', info.ok?.dataDir, dataDir);

    const stored = await invoke(driver, 'kv_set', { key: 'probe', value: 'ключ ✓' });
    const read = await invoke(driver, 'kv_get', { key: 'probe' });
    eq('a worker command answers back on the page', [stored.ok, read.ok], [null, 'ключ ✓']);

    const unknown = await invoke(driver, 'no_such_command');
    check(
      'an unknown command rejects with a string',
      typeof unknown.failed === 'string' && unknown.failed.includes('no_such_command'),
      JSON.stringify(unknown),
    );
    const badArgs = await invoke(driver, 'kv_get', { key: 7 });
    check(
      'wrongly typed arguments reject',
      typeof badArgs.failed === 'string',
      JSON.stringify(badArgs),
    );

    // Navigation away from the app is refused; the page keeps answering afterwards.
    await driver.execute(`location.href = 'file:///etc/hostname'; return true;`);
    await invoke(driver, 'app_info');
    eq(
      'navigation to a file is refused',
      await driver.execute('return location.href;'),
      'qd://localhost/',
    );

    // Every "menu" event is also written to the database, so the next run can tell whether
    // closing the window sent one.
    await driver.execute(`
      window.__menuEvents = [];
      window.__QUENDERBY__.listen('menu', (id) => {
        window.__menuEvents.push(id);
        window.__QUENDERBY__.invoke('kv_set', { key: 'menu-log', value: JSON.stringify(window.__menuEvents) });
      });
      return true;`);
    const appPid = driver.appPid();
    check('the driver launched the app', appPid !== undefined);
    // The page takes the keys it binds itself; a key reaches the menu's accelerator only when the
    // page leaves it alone, as it does while one of its dialogs is open.
    const tabCount = () => driver.execute('return window.__qd.stores.tabs.getState().tabs.length;');
    await waitFor(() => driver.execute('return !!window.__qd;'), { what: 'the page to start' });
    pressKeys(appPid, 'ctrl+t');
    await waitFor(async () => (await tabCount()) === 1, { what: 'a tab for Ctrl+T' });
    await driver.execute(
      'window.__qd.stores.ui.getState().set({ importOpen: true }); return true;',
    );
    pressKeys(appPid, 'ctrl+t');
    const events = await waitFor(
      async () => {
        const list = await driver.execute('return window.__menuEvents;');
        return list.length > 0 && list;
      },
      { what: 'the menu event' },
    );
    eq('Ctrl+T left by the page reaches it as the menu event new_request', events, ['new_request']);
    eq('the page ran Ctrl+T once and ignored the menu item under its dialog', await tabCount(), 1);
    await driver.execute(
      'window.__qd.stores.ui.getState().set({ importOpen: false }); return true;',
    );
    await waitFor(
      async () => (await invoke(driver, 'kv_get', { key: 'menu-log' })).ok === '["new_request"]',
      {
        what: 'the menu log to be stored',
      },
    );

    await driver.cmd('POST', '/window/rect', { width: 1111, height: 777 });
    const saved = await waitFor(
      () => {
        const state = readState();
        return state && state.width === 1111 && state.height === 777 && state;
      },
      { what: 'the new size in .window-state.json' },
    ).catch((error) => ({ error: error.message, state: readState() }));
    check('a resize is written to .window-state.json', !saved.error, JSON.stringify(saved));

    // With the accelerators installed, typing and the editing keys still reach a text field.
    await driver.execute(`
      const field = document.createElement('input');
      field.id = 'probe-field';
      document.body.appendChild(field);
      field.focus();
      return true;`);
    const fieldValue = () => driver.execute(`return document.getElementById('probe-field').value;`);
    typeText(appPid, 'hello');
    await waitFor(async () => (await fieldValue()) === 'hello', { what: 'typed text' }).catch(
      () => {},
    );
    eq('plain typing reaches a text field', await fieldValue(), 'hello');
    pressKeys(appPid, 'ctrl+a', 'ctrl+x');
    await waitFor(async () => (await fieldValue()) === '', { what: 'cut' }).catch(() => {});
    pressKeys(appPid, 'ctrl+v', 'ctrl+v');
    await waitFor(async () => (await fieldValue()) === 'hellohello', { what: 'paste' }).catch(
      () => {},
    );
    eq('select all, cut and paste work in a text field', await fieldValue(), 'hellohello');

    pressKeys(appPid, 'ctrl+shift+w');
    const gone = await waitFor(() => !isRunning(appPid), { what: 'the app to exit' }).catch(
      () => false,
    );
    check('Ctrl+Shift+W closes the window and ends the app', gone);
  } finally {
    await driver.stop();
  }
}

async function secondRun() {
  console.log('second run');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver);
    const rect = await driver.cmd('GET', '/window/rect');
    eq('the window comes back at its stored size', [rect.width, rect.height], [1111, 777]);
    const log = await invoke(driver, 'kv_get', { key: 'menu-log' });
    eq('closing the window sent no menu event', log.ok, '["new_request"]');
  } finally {
    await driver.stop();
  }
}

// A loopback peer that takes connections and never answers.
async function silentServer() {
  const sockets = [];
  const server = net.createServer((socket) => sockets.push(socket));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/hang`,
    connections: () => sockets.length,
    close: () => {
      for (const socket of sockets) socket.destroy();
      server.close();
    },
  };
}

function manyRequests(count) {
  const folders = [];
  for (let i = 0; i < count; i += 1) {
    if (i % 100 === 0) folders.push({ name: `Folder ${i / 100}`, item: [] });
    folders[folders.length - 1].item.push({
      name: `Request ${i}`,
      request: {
        method: 'POST',
        url: `https://x.test/items/${i}`,
        body: { mode: 'raw', raw: `{"n": ${i}}` },
      },
    });
  }
  return JSON.stringify({
    info: {
      name: 'Many',
      schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
    },
    item: folders,
  });
}

// Closing the window, or SIGTERM, while a send to a peer that never answers is in flight and a
// large import runs: the app ends within the wait and closes its database.
async function closeWhileBusy(how) {
  console.log(`closing by ${how} while busy`);
  const peer = await silentServer();
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver);
    await driver.execute(
      `window.__QUENDERBY__.invoke('send_request', { request: { method: 'GET', url: arguments[0],
         headers: [], body: { kind: 'none' }, options: { cookies: true, timeoutMs: 0 },
         execId: 'hang' } }).catch(() => {});
       return true;`,
      [peer.url],
    );
    await waitFor(() => peer.connections() > 0, { what: 'the send to reach the silent peer' });
    await driver.execute(
      `window.__QUENDERBY__.invoke('import_text', { text: arguments[0] }).catch(() => {});
       return true;`,
      [manyRequests(20000)],
    );
    const appPid = driver.appPid();
    if (how === 'SIGTERM') {
      process.kill(appPid, 'SIGTERM');
    } else {
      pressKeys(appPid, 'ctrl+shift+w');
    }
    const gone = await waitFor(() => !isRunning(appPid), { what: 'the app to exit' }).catch(
      () => false,
    );
    check(`${how} ends the app while a send and an import run`, gone);
    eq(
      `${how} leaves the database closed`,
      fs.readdirSync(dataDir).filter((f) => f.startsWith('quenderby.db')),
      ['quenderby.db'],
    );
  } finally {
    await driver.stop();
    peer.close();
  }
}

try {
  await firstRun();
  await secondRun();
  await closeWhileBusy('Ctrl+Shift+W');
  await closeWhileBusy('SIGTERM');
} catch (error) {
  failed += 1;
  console.log(`  FAIL ${error.stack || error}`);
} finally {
  fs.rmSync(home, { recursive: true, force: true });
}
console.log(`desktop e2e: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
