import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { check, checkEqual, test } from './harness.mjs';

const cspErrors = (errors) => errors.filter((e) => /Content Security Policy/i.test(e));

test('the served page boots on the desktop adapter and shows what app_info answers', async (t) => {
  const info = await t.server.ipc('app_info');
  checkEqual(Object.keys(info), ['version', 'dataDir', 'userAgent'], 'app_info keys');
  checkEqual(info.dataDir, t.server.dataDir, 'dataDir');

  const page = await t.openApp();
  await t.waitForText(page, '[data-testid="app-version"]', info.version);
  await t.waitForText(page, '[data-testid="data-dir"]', info.dataDir);

  checkEqual(await page.title(), 'Quenderby', 'title');
  const frame = await page.$eval('#root > .app', (el) => el.className);
  check(frame.split(' ').includes('is-desktop'), `frame classes "${frame}" lack is-desktop`);
  // The token travels in a cookie after the first load; it must not stay in the address bar.
  check(!page.url().includes('token='), `the token is still in the address: ${page.url()}`);
  checkEqual(t.errors(page), [], 'console errors');
});

// The host document decides the theme before the bundle runs; the hash of that inline script is
// what the CSP admits, so a blocked script shows up here as a missing first decision.
const themeCases = [
  { stored: null, scheme: 'dark', first: 'dark' },
  { stored: null, scheme: 'light', first: 'light' },
  { stored: '"light"', scheme: 'dark', first: 'light' },
  { stored: '"dark"', scheme: 'light', first: 'dark' },
  { stored: '"system"', scheme: 'dark', first: 'dark' },
  { stored: 'not json', scheme: 'light', first: 'dark' },
];

test('the theme is chosen before the first paint from qd-theme and the system scheme', async (t) => {
  const page = await t.newPage();
  await page.addInitScript(() => {
    // Record the first value the host document sets, before the bundle could change it. The
    // root element does not exist yet when this runs, hence the observed subtree.
    window.__firstTheme = null;
    new MutationObserver((_, observer) => {
      window.__firstTheme = document.documentElement.getAttribute('data-theme');
      observer.disconnect();
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-theme'] });
  });
  // Only the host document matters here; leaving the bundle out keeps each case quick.
  await page.route('**/assets/*.js', (route) => route.abort());
  await page.goto(t.server.url);
  for (const c of themeCases) {
    await page.evaluate((stored) => {
      if (stored === null) localStorage.removeItem('qd-theme');
      else localStorage.setItem('qd-theme', stored);
    }, c.stored);
    await page.emulateMedia({ colorScheme: c.scheme });
    await page.reload();
    const first = await page
      .waitForFunction(() => window.__firstTheme, null, { timeout: 30_000 })
      .then((handle) => handle.jsonValue())
      .catch(() => null);
    checkEqual(first, c.first, `first theme for stored ${c.stored} under a ${c.scheme} system`);
  }
  checkEqual(cspErrors(t.errors(page)), [], 'CSP violations');
});

test('stored settings choose the language of the page at boot', async (t) => {
  await t.server.ipc('kv_set', { key: 'settings', value: JSON.stringify({ language: 'ru' }) });
  const page = await t.openApp();
  await t.waitForText(page, '.app-facts dt', 'Версия');
  checkEqual(await page.getAttribute('html', 'lang'), 'ru', 'document language');
  // Loading alone writes nothing back.
  checkEqual(
    await t.server.ipc('kv_get', { key: 'settings' }),
    '{"language":"ru"}',
    'stored settings',
  );
});

test('without the bridge the page runs on the in-memory preview', async (t) => {
  const page = await t.newPage();
  await page.route('**/bridge.js', (route) =>
    route.fulfill({ status: 200, contentType: 'text/javascript', body: '' }),
  );
  await t.openApp(page);
  await t.waitForText(page, '[data-testid="app-version"]', '0.1.0');
  await t.waitForText(
    page,
    '[data-testid="data-dir"]',
    '(browser preview: data is kept in memory)',
  );
  const frame = await page.$eval('#root > .app', (el) => el.className);
  check(frame.split(' ').includes('is-preview'), `frame classes "${frame}" lack is-preview`);
  checkEqual(await page.locator('.traffic-light').count(), 3, 'decorative window buttons');
  checkEqual(t.errors(page), [], 'console errors');
});

test('the server ends cleanly on SIGTERM with the database closed', async (t) => {
  await t.server.ipc('kv_set', { key: 'probe', value: 'kept' });
  const { code, signal } = await t.server.stop({ keepData: true });
  checkEqual({ code, signal }, { code: 0, signal: null }, 'exit after SIGTERM');
  // A closed write-ahead log is folded back into the database file.
  checkEqual(existsSync(join(t.server.dataDir, 'quenderby.db-wal')), false, 'WAL left behind');
});
