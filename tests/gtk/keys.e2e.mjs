// The page's shortcuts against the real native menu: keys pressed and menu items clicked through
// the X server (xdotool), the page watched through WebKitWebDriver. A key the page handles must
// not run its command a second time through the menu's accelerator; a key the page leaves alone
// (a dialog is open) reaches the menu, whose handler decides; items chosen with the mouse run.
// Usage: node tests/gtk/keys.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import { WebDriver, pressKeys, typeText, waitFor } from './webdriver.mjs';
import { results, scratchHome } from './desktopKit.mjs';

const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');

const { check, eq, finish } = results('keys e2e');
const { env, remove } = scratchHome('qd-keys-');

// ---------------------------------------------------------------- the X side

const xdo = (...args) =>
  execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString()
    .trim();

function geometry(window) {
  const text = xdo('getwindowgeometry', window);
  const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(text);
  const [, w, h] = /Geometry: (\d+)x(\d+)/.exec(text);
  return { x: Number(x), y: Number(y), w: Number(w), h: Number(h) };
}

function mainWindow(pid) {
  return xdo('search', '--onlyvisible', '--pid', String(pid), '--name', '^Quenderby$').split(
    '\n',
  )[0];
}

/** The open menu's popup window: a visible window of the app below the menu bar. */
function openPopup(pid) {
  const main = mainWindow(pid);
  const top = geometry(main);
  let ids = [];
  try {
    ids = xdo('search', '--onlyvisible', '--pid', String(pid), '').split('\n');
  } catch {
    return null;
  }
  for (const id of ids) {
    if (id === main) continue;
    const g = geometry(id);
    if (g.w > 20 && g.h > 20 && g.y > top.y && g.h < top.h && g.w < top.w / 2) return g;
  }
  return null;
}

const popupAt = (pid, x) =>
  waitFor(
    () => {
      const g = openPopup(pid);
      return g && (x === undefined || g.x === x) ? g : null;
    },
    { what: 'a menu to open' },
  );

const popupGone = (pid) => waitFor(() => openPopup(pid) === null, { what: 'the menu to close' });

/**
 * Where the menu bar's items and their entries are, measured from the popups GTK opens (F10,
 * then Right through the submenus). Entries: the menus' item and separator counts on Linux, where
 * Services, Hide, Hide Others and Show All are left out.
 */
async function measureMenu(pid) {
  const main = mainWindow(pid);
  xdo('windowfocus', '--sync', main, 'key', 'F10');
  const popups = [await popupAt(pid)];
  for (let i = 1; i < 6; i++) {
    const previous = popups[i - 1].x;
    xdo('key', 'Right');
    popups.push(
      await waitFor(
        () => {
          const g = openPopup(pid);
          return g && g.x !== previous ? g : null;
        },
        { what: `menu ${i} to open` },
      ),
    );
  }
  xdo('key', 'Escape');
  await popupGone(pid).catch(() => xdo('key', 'Escape'));
  await popupGone(pid);
  const [, , edit, request, view] = popups;
  // Request: 5 items, 1 separator; View: 3 items, 1 separator; Edit: 6 items, 1 separator.
  const item = (request.h - view.h) / 2;
  const padPlusSep = view.h - 3 * item;
  const file = popups[1];
  // File: 7 items, 2 separators.
  const sep = file.h - 7 * item - padPlusSep;
  const pad = padPlusSep - sep;
  const win = geometry(main);
  const barY = Math.round((win.y + popups[0].y) / 2);
  return {
    consistent: edit.h - request.h === item && item > 10 && sep >= 0 && pad >= 0,
    top: (i) => ({ x: Math.round((popups[i].x + popups[i + 1].x) / 2), y: barY }),
    /** The middle of an entry given by the items and separators above it. */
    entry: (i, itemsAbove, sepsAbove) => ({
      x: popups[i].x + 40,
      y: Math.round(popups[i].y + pad / 2 + itemsAbove * item + sepsAbove * sep + item / 2),
    }),
    popups,
  };
}

/** Opens a submenu of the bar with the mouse and clicks one of its entries. */
async function clickMenu(pid, menu, submenu, itemsAbove, sepsAbove) {
  const top = menu.top(submenu);
  xdo('mousemove', '--sync', String(top.x), String(top.y), 'click', '1');
  await popupAt(pid, menu.popups[submenu].x);
  const at = menu.entry(submenu, itemsAbove, sepsAbove);
  xdo('mousemove', '--sync', String(at.x), String(at.y), 'click', '1');
  await popupGone(pid);
}

// ---------------------------------------------------------------- the page side

async function pageState(driver) {
  return driver.execute(`
    const tabs = window.__qd.stores.tabs.getState();
    const ui = window.__qd.stores.ui.getState();
    const tab = tabs.tabs.find((x) => x.id === tabs.activeId);
    const response = tab ? tabs.responses[tab.id] : undefined;
    return {
      tabs: tabs.tabs.length,
      url: tab && tab.draft.url,
      dirty: !!document.querySelector('.tab.is-active.is-dirty'),
      response: response ? response.status + ':' + (response.meta ? response.meta.status : '') : null,
      palette: ui.paletteOpen,
      settings: ui.settingsOpen,
      cookies: ui.cookies !== null,
      saves: window.__saves,
      menu: window.__menuEvents,
    };`);
}

const until = (driver, ok, what) =>
  waitFor(
    async () => {
      const s = await pageState(driver);
      return ok(s) && s;
    },
    { what },
  ).catch(async (error) => {
    const s = await pageState(driver).catch(() => null);
    throw new Error(`${error.message}; page: ${JSON.stringify(s)}`);
  });

async function setUi(driver, patch) {
  await driver.execute('window.__qd.stores.ui.getState().set(arguments[0]); return true;', [patch]);
}

/** Focuses the URL field (which selects its text) and puts the caret at its end. */
async function caretAtUrlEnd(driver, pid) {
  await setUi(driver, { focusUrl: Date.now() });
  const inUrl = `const field = document.querySelector('[aria-label="Request URL"]');
    return !!field && field.contains(document.activeElement)`;
  await waitFor(() => driver.execute(`${inUrl};`), { what: 'the URL field to take the focus' });
  pressKeys(pid, 'End');
  await waitFor(() => driver.execute(`${inUrl} && document.getSelection().isCollapsed;`), {
    what: 'the caret at the end of the URL',
  });
}

async function main() {
  let hits = 0;
  const server = http.createServer((req, res) => {
    hits += 1;
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end('{"ok":true}');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;

  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await driver.newSession(binary, ['--testing']);
    await waitFor(
      () =>
        driver.execute(
          'return !!(window.__qd && window.__qd.stores.tabs.getState().restored && document.querySelector(".tab-bar"));',
        ),
      { what: 'the app to start' },
    );
    const pid = driver.appPid();

    const menu = await measureMenu(pid);
    check('the menu bar is measured', menu.consistent, JSON.stringify(menu.popups));

    // A saved request in a permanent tab; saves through the adapter are counted and every
    // "menu" event is recorded.
    await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
      (async () => {
        const qd = window.__qd;
        const api = qd.api();
        const c = await api.createCollection('Keys', null);
        const item = await api.createRequest(c.id, null, 'Ping', { method: 'GET', url: arguments[0] + '/ping' });
        await qd.stores.workspace.getState().load();
        await qd.tabs.openRequest(item.id, false);
        window.__saves = 0;
        const save = api.saveRequest.bind(api);
        api.saveRequest = (...args) => { window.__saves += 1; return save(...args); };
        window.__menuEvents = [];
        window.__QUENDERBY__.listen('menu', (id) => window.__menuEvents.push(id));
      })().then(() => done(true), (e) => done(String(e)));`,
      [base],
    );
    await until(driver, (s) => s.url === `${base}/ping` && s.saves === 0, 'the request tab');

    // Ctrl+S in a changed tab saves once: the page takes the key, the accelerator stays quiet.
    await caretAtUrlEnd(driver, pid);
    typeText(pid, '?a=1');
    await until(driver, (s) => s.dirty && s.url.endsWith('?a=1'), 'the tab to change');
    pressKeys(pid, 'ctrl+s');
    await until(driver, (s) => !s.dirty && s.saves >= 1, 'the save');

    // With the settings dialog open: Ctrl+W is left to the menu, whose handler ignores it.
    // Being later on the same path, its event also shows that no "save" event followed Ctrl+S.
    await setUi(driver, { settingsOpen: true });
    pressKeys(pid, 'ctrl+w');
    let s = await until(driver, (x) => x.menu.includes('close_tab'), 'the close_tab menu event');
    eq('Ctrl+S saved exactly once', s.saves, 1);
    eq('only the key the page left reached the menu', s.menu, ['close_tab']);
    eq('with the settings dialog open Ctrl+W closes nothing', s.tabs, 1);
    const stored = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
      const s = window.__qd.stores.tabs.getState();
      const tab = s.tabs.find((x) => x.id === s.activeId);
      window.__qd.api().getRequest(tab.itemId).then((r) => done(r.data.url), (e) => done(String(e)));`,
    );
    eq('the saved request has the new URL', stored, `${base}/ping?a=1`);

    // Ctrl+K still opens (and closes) the palette over the dialog.
    pressKeys(pid, 'ctrl+k');
    s = await until(driver, (x) => x.palette, 'the palette');
    eq(
      'with the settings dialog open Ctrl+K opens the palette',
      [s.palette, s.settings],
      [true, true],
    );
    pressKeys(pid, 'ctrl+k');
    await until(driver, (x) => !x.palette, 'the palette to close');

    // The menu's Settings item works from within another dialog, chosen with the mouse:
    // Quenderby → About, Check for Updates…, separator, Settings….
    await setUi(driver, { settingsOpen: false, cookies: { domain: null } });
    await clickMenu(pid, menu, 0, 2, 1);
    s = await until(driver, (x) => x.settings, 'the settings dialog');
    eq(
      'the Settings item opened the settings over the cookie manager',
      [s.settings, s.cookies],
      [true, true],
    );
    await setUi(driver, { settingsOpen: false, cookies: null });
    await until(driver, (x) => !x.settings && !x.cookies, 'the dialogs to close');

    // File → Save chosen with the mouse saves; no key press came before it.
    await caretAtUrlEnd(driver, pid);
    typeText(pid, '&b=2');
    await until(driver, (x) => x.dirty && x.url.endsWith('&b=2'), 'the second change');
    // File: New Request, New Collection, New Environment, separator, Import…, separator, Save.
    await clickMenu(pid, menu, 1, 4, 2);
    s = await until(driver, (x) => !x.dirty && x.saves >= 2, 'the save from the menu');
    eq('File → Save saved once more', s.saves, 2);
    eq('the menu sent save', s.menu.slice(-1), ['save']);

    // Ctrl+Enter sends the request once.
    pressKeys(pid, 'ctrl+Return');
    s = await until(driver, (x) => x.response === 'done:200', 'the response');
    eq('Ctrl+Enter sent the request once', hits, 1);
    eq(
      'no menu event for Ctrl+Enter',
      s.menu.filter((id) => id === 'send'),
      [],
    );
  } finally {
    await driver.stop();
    server.close();
  }
}

try {
  await main();
} catch (error) {
  check(`${error.stack || error}`, false);
} finally {
  remove();
}
finish();
