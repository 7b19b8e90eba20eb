// The whole user journey in the desktop window: drop a collection with its environment on the
// window, pick the environment, open a request, send it to a loopback server, read the pretty
// body, save a change, restart the app on the same data, find the request through the palette and
// the send in history.
// Usage: node tests/gtk/journey.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import fs from 'node:fs';
import path from 'node:path';
import { startHttpServer } from '../e2e/httpServer.mjs';
import { writeExport } from '../e2e/journeyData.mjs';
import { WebDriver, waitFor } from './webdriver.mjs';
import {
  buildDragSource,
  dragFilesOnto,
  invoke,
  openApp,
  results,
  scratchHome,
  waitForReport,
} from './desktopKit.mjs';

const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');
const { check, eq, finish } = results();
const { home, env, remove } = scratchHome('qd-desktop-journey-');

/** Clicks the first element matching `css` whose text contains `text`, once there, as a pointer would. */
async function click(driver, css, text = null) {
  const id = await waitFor(
    async () => {
      const found = await driver.cmd('POST', '/elements', { using: 'css selector', value: css });
      for (const element of found) {
        const handle = Object.values(element)[0];
        const shown = await driver.cmd('GET', `/element/${handle}/text`);
        if (text === null || shown.includes(text)) return handle;
      }
      return false;
    },
    { what: `${css} ${text ?? ''}` },
  );
  await driver.cmd('POST', `/element/${id}/click`, {});
}

async function typeKeys(driver, text) {
  const actions = [...text].flatMap((value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ]);
  await driver.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

const END = '\uE010';
const ENTER = '\uE007';
const js = (driver, body) => driver.execute(body);

async function firstRun(http, files) {
  console.log('first run');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    check(
      'the files dragged on the window show the overlay',
      await dragFilesOnto(driver, buildDragSource(home), files, env),
    );
    const state = await waitForReport(driver);
    eq('the report: collections, requests, folders, environments', state.tiles, [
      '1',
      '2',
      '1',
      '1',
    ]);
    await click(driver, '.import-dialog .dialog-footer button', 'Done');

    // The selector's pop-up menu stays unplaced (hidden) in this window under Xvfb, so the
    // environment is picked through the same store action the menu item calls.
    await js(
      driver,
      `const env = window.__qd.stores.workspace.getState().environments.find((e) => e.name === 'Local');
       window.__qd.stores.workspace.getState().setActiveEnv(env.id);
       return true;`,
    );
    await waitFor(
      () =>
        js(driver, `return document.querySelector('.env-selector-name')?.textContent === 'Local';`),
      {
        what: 'the active environment',
      },
    );

    await click(driver, '.tree-row .tree-name[title="Find person"]');
    await waitFor(
      () => js(driver, `return !!document.querySelector('[aria-label="Request URL"]');`),
      {
        what: 'the request tab',
      },
    );
    await click(driver, 'button', 'Send');
    const lines = await waitFor(
      () =>
        js(
          driver,
          `const pill = document.querySelector('.status-pill');
           const lines = [...document.querySelectorAll('.resp-text .cm-line')].map((l) => l.textContent);
           return pill && pill.textContent.includes('200') && lines.length > 5 && lines;`,
        ),
      { what: 'the pretty response', timeoutMs: 30000 },
    );
    check(
      'the body is pretty-printed',
      lines.includes('  "path": "/echo/people",'),
      JSON.stringify(lines.slice(0, 4)),
    );
    check(
      'the collection variable was filled in',
      lines.some((l) => l.trim() === '"q": "ada"'),
    );

    await click(driver, '[aria-label="Request URL"]');
    await typeKeys(driver, `${END}&page=2`);
    await click(driver, '.request-head button, button', 'Save');
    const ws = (await invoke(driver, 'load_workspace')).ok;
    const item = ws.items.find((i) => i.name === 'Find person');
    const saved = await waitFor(
      async () =>
        (await invoke(driver, 'get_request', { id: item.id })).ok?.data.url.endsWith('&page=2'),
      { what: 'the saved URL' },
    ).catch(() => false);
    check('the changed URL is saved', saved);
    // The tab's own stored value follows the save a moment later; the app is stopped only once it
    // holds the saved request, or the next run would rightly show the tab as changed.
    const tabId = await js(driver, `return window.__qd.stores.tabs.getState().activeId;`);
    await waitFor(
      async () => {
        const text = (await invoke(driver, 'kv_get', { key: `tab:${tabId}` })).ok;
        const value = text ? JSON.parse(text) : null;
        return value?.draft?.url?.endsWith('&page=2') && !('saved' in value);
      },
      { what: 'the saved tab stored' },
    );
    const envId = ws.environments.find((e) => e.name === 'Local')?.id;
    await waitFor(
      async () =>
        JSON.parse((await invoke(driver, 'kv_get', { key: 'ui' })).ok ?? '{}').activeEnvId ===
        envId,
      { what: 'the active environment stored' },
    );
    return item.id;
  } finally {
    await driver.stop();
  }
}

async function secondRun(http) {
  console.log('second run, same data');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    eq(
      'the environment is still active',
      await js(driver, `return document.querySelector('.env-selector-name')?.textContent;`),
      'Local',
    );
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => {
        for (const tab of window.__qd.stores.tabs.getState().tabs) await window.__qd.tabs.closeTab(tab.id);
      })().then(() => done(true));`);
    await click(driver, '.sidebar-search');
    await waitFor(() => js(driver, `return !!document.querySelector('[role="combobox"]');`), {
      what: 'the palette',
    });
    await typeKeys(driver, 'find pers');
    await waitFor(
      () =>
        js(
          driver,
          `return document.querySelector('.palette-row')?.textContent.includes('Find person');`,
        ),
      { what: 'the palette to find the request' },
    );
    await typeKeys(driver, ENTER);
    const url = await waitFor(
      () =>
        js(
          driver,
          `const u = document.querySelector('[aria-label="Request URL"]')?.innerText; return u && u.includes('page=2') && u;`,
        ),
      { what: 'the opened request' },
    ).catch(() => null);
    eq(
      'the palette opens the saved request',
      url?.trim(),
      '{{baseUrl}}/echo/people?q={{term}}&page=2',
    );
    const history = (await invoke(driver, 'history_list', { limit: 10, before: null })).ok;
    eq(
      'the send is in history',
      history?.map((h) => [h.name, h.method, h.status, h.url]),
      [['Find person', 'GET', 200, `${http.url}/echo/people?q=ada`]],
    );
  } finally {
    await driver.stop();
  }
}

const http = await startHttpServer();
try {
  const dir = path.join(home, 'export');
  fs.mkdirSync(dir);
  writeExport(dir, http.url);
  const files = fs.readdirSync(dir).map((name) => path.join(dir, name));
  await firstRun(http, files);
  await secondRun(http);
} catch (error) {
  check(`no exception: ${error.stack || error}`, false);
} finally {
  await http.close();
  remove();
}
finish();
