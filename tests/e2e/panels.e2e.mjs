// The cookie manager, the history section and the settings dialog. Cookies are put into the
// jar through the commands; requests go only to the loopback test server.
import { check, checkEqual, test, waitUntil } from './harness.mjs';
import { sendFromNewTab } from './pageActions.mjs';

const jarCookie = (over) => ({
  domain: 'shop.test',
  includeSubdomains: false,
  path: '/',
  secure: false,
  expires: 0,
  name: 'sid',
  value: 'abc',
  httpOnly: false,
  ...over,
});

async function seed(server, cookies) {
  for (const cookie of cookies) await server.ipc('cookie_save', { cookie, original: null });
}

async function open(t) {
  const page = await t.openApp();
  await page.waitForFunction(() => window.__qd?.stores.tabs.getState().restored, null, {
    timeout: 30_000,
  });
  return page;
}

/** A new request tab sending to `url`; resolves once the pane has left the loading state. */
const send = sendFromNewTab;

const manager = (page) => page.getByRole('dialog', { name: 'Cookies' });

/** The domain list as [name, count] pairs, "All domains" first. */
const domainList = (page) =>
  manager(page)
    .locator('.cookie-domain')
    .evaluateAll((buttons) =>
      buttons.map((b) => [
        b.querySelector('.cookie-domain-name').textContent,
        Number(b.querySelector('.cookie-domain-count').textContent),
        b.getAttribute('aria-current') === 'true',
      ]),
    );

const tableNames = (page) =>
  manager(page)
    .locator('.cookie-row .cookie-name')
    .evaluateAll((cells) => cells.map((c) => c.textContent));

async function openSettings(page) {
  await page
    .locator('.sidebar-foot')
    .getByRole('button', { name: /^Settings/ })
    .click();
  return page.getByRole('dialog', { name: 'Settings' });
}

test('panels: the cookie manager opened from a response of a host without cookies lists it with 0', async (t) => {
  const http = await t.httpServer();
  await seed(t.server, [jarCookie({ domain: '.shop.test' })]);
  const page = await open(t);
  await send(page, `${http.url}/echo`);
  await page
    .locator('.resp .subtabs')
    .getByRole('tab', { name: /Cookies/ })
    .click();
  await page.getByRole('button', { name: 'Manage cookies…' }).click();
  await manager(page).waitFor();
  await manager(page).getByText('No cookies yet').waitFor();
  checkEqual(
    await domainList(page),
    [
      ['All domains', 1, false],
      ['127.0.0.1', 0, true],
      ['shop.test', 1, false],
    ],
    'domains with counts, the response host chosen',
  );
  checkEqual(
    await manager(page).locator('.cookie-count').textContent(),
    '0 cookies',
    'count of the shown cookies',
  );
  const clear = manager(page).getByRole('button', {
    name: 'Delete the cookies of this domain',
  });
  check(await clear.isDisabled(), 'nothing to delete for a host without cookies');
  // Choosing all domains shows the jar's cookie, with the domain's dot taken off.
  await manager(page)
    .getByRole('button', { name: /All domains/ })
    .click();
  checkEqual(await tableNames(page), ['sid'], 'all cookies');
  checkEqual(
    await manager(page).locator('.cookie-domain-cell').first().textContent(),
    'shop.test',
    'domain cell',
  );
  check(
    await manager(page).getByRole('button', { name: 'Delete all' }).isEnabled(),
    'delete all is possible with cookies shown',
  );
  await page.keyboard.press('Escape');
  await manager(page).waitFor({ state: 'detached' });
  checkEqual(t.errors(page), [], 'console errors');
});

test('panels: a typed filter disables delete all; deleting all asks first and empties the jar', async (t) => {
  await seed(t.server, [
    jarCookie({ name: 'sid', value: 'abc' }),
    jarCookie({
      name: 'theme',
      value: 'Dark',
      domain: 'api.test',
      expires: 4102444800,
    }),
    // Expired: never shown, never counted.
    jarCookie({ name: 'stale', domain: 'api.test', expires: 1000 }),
  ]);
  const page = await open(t);
  const settings = await openSettings(page);
  await settings.getByRole('button', { name: 'Manage…' }).click();
  await manager(page).waitFor();
  await settings.waitFor({ state: 'detached' });
  const deleteAll = manager(page).getByRole('button', { name: 'Delete all' });
  const filter = manager(page).getByRole('searchbox', {
    name: 'Filter by name, value or domain',
  });
  await waitUntil(async () => (await tableNames(page)).length === 2, 'two cookies listed');
  check(await deleteAll.isEnabled(), 'delete all enabled without a filter');

  const cases = [
    // filter, names shown, count text
    ['DARK', ['theme'], '1 cookie'],
    ['shop', ['sid'], '1 cookie'],
    ['nothing-like-it', [], '0 cookies'],
  ];
  for (const [text, names, count] of cases) {
    await filter.fill(text);
    await waitUntil(
      async () => JSON.stringify(await tableNames(page)) === JSON.stringify(names),
      `rows for "${text}"`,
    );
    checkEqual(
      await manager(page).locator('.cookie-count').textContent(),
      count,
      `count for "${text}"`,
    );
    check(await deleteAll.isDisabled(), `delete all disabled with the filter "${text}"`);
  }
  await manager(page).getByText('Nothing found').waitFor();
  await filter.fill('');
  await waitUntil(async () => (await tableNames(page)).length === 2, 'both back');
  check(await deleteAll.isEnabled(), 'delete all enabled again');

  // The jar switch here is the same setting as in the settings dialog.
  await manager(page)
    .getByRole('switch', {
      name: 'Keep cookies from responses and send them back',
    })
    .uncheck();
  await waitUntil(async () => {
    const raw = await t.server.ipc('kv_get', { key: 'settings' });
    return raw && JSON.parse(raw).cookies === false;
  }, 'cookies setting stored off');

  // Cancelling the confirmation keeps the jar; confirming empties it.
  await deleteAll.click();
  const ask = page.getByRole('alertdialog', { name: 'Delete all cookies?' });
  await ask.getByText('Servers will set new ones when they need to.').waitFor();
  await ask.getByRole('button', { name: 'Cancel' }).click();
  checkEqual((await t.server.ipc('cookies_list')).length, 2, 'jar after cancelling');
  await deleteAll.click();
  await ask.getByRole('button', { name: 'Delete' }).click();
  await manager(page).getByText('No cookies yet').waitFor();
  checkEqual(await t.server.ipc('cookies_list'), [], 'jar after deleting all');
  checkEqual(await domainList(page), [['All domains', 0, true]], 'domains after deleting all');
  checkEqual(t.errors(page), [], 'console errors');
});

test("panels: editing a cookie's name replaces it; a cookie without a name is refused", async (t) => {
  await seed(t.server, [
    jarCookie({
      domain: '.shop.test',
      includeSubdomains: true,
      name: 'sid',
      value: 'v1',
      path: '/a',
    }),
    jarCookie({ domain: 'api.test', name: 'keep', value: 'k' }),
  ]);
  const page = await open(t);
  await page.evaluate(() =>
    window.__qd.stores.ui.getState().set({ cookies: { domain: 'shop.test' } }),
  );
  await manager(page).waitFor();
  await manager(page).locator('.cookie-row', { hasText: 'sid' }).click();
  const form = manager(page).getByRole('form', { name: 'Edit cookie' });
  await form.waitFor();
  const name = form.getByRole('textbox', { name: 'Name' });
  checkEqual(
    await form.getByRole('textbox', { name: 'Domain' }).inputValue(),
    'shop.test',
    'domain without its dot',
  );
  check(
    await form
      .getByRole('textbox', { name: 'Value' })
      .evaluate((el) => el === document.activeElement),
    'the value has focus when editing',
  );

  await name.fill('  ');
  await form.getByRole('button', { name: 'Save' }).click();
  await page.locator('.toast', { hasText: 'A cookie needs a domain and a name' }).waitFor();
  check(await form.isVisible(), 'the form stays open');

  await name.fill('session');
  await form.getByRole('button', { name: 'Save' }).click();
  await form.waitFor({ state: 'detached' });
  await waitUntil(async () => (await tableNames(page)).includes('session'), 'renamed row');
  const jar = (await t.server.ipc('cookies_list')).map((c) => [c.domain, c.path, c.name, c.value]);
  jar.sort();
  checkEqual(
    jar,
    [
      ['.shop.test', '/a', 'session', 'v1'],
      ['api.test', '/', 'keep', 'k'],
    ],
    'the old cookie is gone, the renamed one kept its path, value and subdomains',
  );
  checkEqual(await tableNames(page), ['session'], 'rows of the chosen domain');
  checkEqual(t.errors(page), [], 'console errors');
});

test('panels: a new cookie with a date, then deleted from its row', async (t) => {
  const page = await open(t);
  await page.evaluate(() => window.__qd.stores.ui.getState().set({ cookies: { domain: null } }));
  await manager(page).getByRole('button', { name: 'Add cookie' }).click();
  const form = manager(page).getByRole('form', { name: 'New cookie' });
  const domain = form.getByRole('textbox', { name: 'Domain' });
  check(await domain.evaluate((el) => el === document.activeElement), 'the domain has focus');
  await domain.fill('.Local.Test');
  await form.getByRole('textbox', { name: 'Name' }).fill('pref');
  await form.getByRole('textbox', { name: 'Value' }).fill('1');
  const before = Math.floor(Date.now() / 1000);
  await form.getByRole('radio', { name: 'On a date' }).click();
  await form.getByRole('switch', { name: 'Only over HTTPS' }).check();
  await form.getByRole('button', { name: 'Save' }).click();
  await form.waitFor({ state: 'detached' });
  const [stored] = await t.server.ipc('cookies_list');
  checkEqual(
    [stored.domain, stored.name, stored.value, stored.secure, stored.includeSubdomains],
    ['local.test', 'pref', '1', true, false],
    'stored cookie',
  );
  const week = 7 * 24 * 3600;
  check(
    stored.expires >= before + week - 60 && stored.expires <= before + week + 60,
    `expires a week from now, got ${stored.expires - before} s ahead`,
  );
  checkEqual(
    (await domainList(page)).find(([, , current]) => current),
    ['local.test', 1, true],
    "the saved cookie's domain is chosen",
  );
  await manager(page).locator('.cookie-row').hover();
  await manager(page).locator('.cookie-row').getByRole('button', { name: 'Delete' }).click();
  await manager(page).getByText('No cookies yet').waitFor();
  checkEqual(await t.server.ipc('cookies_list'), [], 'jar after deleting the row');
  checkEqual(t.errors(page), [], 'console errors');
});

test('panels: a negative or text timeout stores 0; switches and choices write at once', async (t) => {
  const page = await open(t);
  const settings = await openSettings(page);
  const stored = async () => {
    const raw = await t.server.ipc('kv_get', { key: 'settings' });
    return raw ? JSON.parse(raw) : {};
  };
  const timeout = settings.getByRole('spinbutton', { name: 'Timeout' });
  const cases = [
    // what is typed, what is stored
    ['2500', 2500],
    ['-250', 0],
    ['4000', 4000],
    ['e', 0],
  ];
  for (const [typed, expected] of cases) {
    await timeout.click();
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type(typed);
    await waitUntil(
      async () => (await stored()).timeoutMs === expected,
      `timeoutMs ${expected} after "${typed}"`,
    );
  }
  // Leaving the field shows what was stored.
  await settings.getByRole('switch', { name: 'Follow redirects' }).focus();
  checkEqual(await timeout.inputValue(), '0', 'field after leaving it');

  await settings.getByRole('switch', { name: 'Verify TLS certificates' }).uncheck();
  await settings.getByText('Off: self-signed certificates are accepted').waitFor();
  await settings.getByRole('radio', { name: 'HTTP/2' }).click();
  await settings.getByRole('radio', { name: 'Beside the request' }).click();
  await waitUntil(async () => {
    const s = await stored();
    return s.verifyTls === false && s.httpVersion === '2' && s.layout === 'side';
  }, 'switches and choices stored');

  // A build without an update endpoint has updates off: the row says so and offers nothing.
  await settings.getByText('Off in development builds').waitFor();
  check(
    await settings.getByRole('button', { name: 'Check now' }).isDisabled(),
    'no manual check while updates are off',
  );

  // The keyboard section, in its order, with this platform's keys.
  const lines = await settings
    .locator('.shortcut-line')
    .evaluateAll((els) =>
      els.map((el) => [el.querySelector('dt').textContent, el.querySelector('kbd').textContent]),
    );
  checkEqual(lines.length, 13, 'shortcut lines');
  checkEqual(lines[0], ['Send the request', 'Ctrl+Enter'], 'first shortcut line');
  checkEqual(lines[11], ['Next tab', 'Ctrl+Tab'], 'Control+Tab line');

  // The data folder is the server's own.
  const info = await t.server.ipc('app_info');
  checkEqual(await settings.getByTestId('data-folder').textContent(), info.dataDir, 'data folder');

  // Russian re-renders the dialog in place; it stays open.
  await settings.getByRole('radio', { name: 'Русский' }).click();
  await page.getByRole('dialog', { name: 'Настройки' }).getByText('Тайм-аут').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog', { name: 'Настройки' }).waitFor({ state: 'detached' });
  checkEqual(t.errors(page), [], 'console errors');
});

test('panels: history lists a send under "Today" and opening it shows its request and response', async (t) => {
  const http = await t.httpServer();
  const page = await open(t);
  await page.getByRole('tab', { name: 'History' }).click();
  await page.getByText('Every request you send is saved here, with its response.').waitFor();
  const url = `${http.url}/echo/history?x=1`;
  await send(page, url, 'POST');
  const list = page.getByRole('listbox', { name: 'History' });
  const row = list.locator('.history-row').first();
  await row.waitFor();
  checkEqual(await list.locator('.history-day').first().textContent(), 'Today', 'day heading');
  checkEqual(await row.locator('.method-badge').textContent(), 'POST', 'method');
  // An unsaved tab sends under its name; the URL follows on the second line.
  checkEqual(await row.locator('.history-title').textContent(), 'Untitled request', 'title');
  checkEqual(
    await row.locator('.history-url').textContent(),
    url.replace('http://', ''),
    'URL without the scheme',
  );
  checkEqual(await row.locator('.history-status').textContent(), '200', 'status');

  const tabsBefore = await page.evaluate(() => window.__qd.stores.tabs.getState().tabs.length);
  await row.click();
  await waitUntil(
    () =>
      page.evaluate((n) => window.__qd.stores.tabs.getState().tabs.length === n + 1, tabsBefore),
    'a new tab',
  );
  const opened = await page.evaluate(() => {
    const s = window.__qd.stores.tabs.getState();
    const tab = s.tabs.find((x) => x.id === s.activeId);
    const r = s.responses[s.activeId];
    return {
      url: tab.draft.url,
      method: tab.draft.method,
      status: r?.status,
      code: r?.meta?.status,
      restored: r?.restored,
    };
  });
  checkEqual(
    opened,
    { url, method: 'POST', status: 'done', code: 200, restored: true },
    'the opened tab holds the request and its response',
  );
  await page.locator('.resp .status-pill', { hasText: '200' }).waitFor();
  // The echoed body is the stored response's own.
  await page.locator('.resp-text', { hasText: '/echo/history' }).waitFor();
  checkEqual(t.errors(page), [], 'console errors');
});

test('panels: history filter, keys, copy, delete and clear', async (t) => {
  const http = await t.httpServer();
  const page = await open(t);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: t.server.origin,
  });
  await send(page, `${http.url}/status/404`);
  await send(page, `${http.url}/echo/one`);
  // Nothing listens on port 1 of the loopback: the send fails and history keeps the failure.
  const refused = 'http://127.0.0.1:1/refused';
  await send(page, refused);
  await page.getByRole('tab', { name: 'History' }).click();
  const list = page.getByRole('listbox', { name: 'History' });
  const urls = () =>
    list.locator('.history-url').evaluateAll((els) => els.map((e) => e.textContent));
  const host = http.url.replace('http://', '');
  await waitUntil(async () => (await urls()).length === 3, 'three rows');
  checkEqual(
    await urls(),
    ['127.0.0.1:1/refused', `${host}/echo/one`, `${host}/status/404`],
    'newest first',
  );
  checkEqual(
    await list.locator('.history-status').evaluateAll((els) => els.map((e) => e.textContent)),
    ['Error', '200', '404'],
    'status or Error',
  );

  const filter = page.getByRole('searchbox', {
    name: 'Filter by URL, method or status',
  });
  await filter.fill('404');
  await waitUntil(async () => (await urls()).length === 1, 'filtered');
  checkEqual(await urls(), [`${host}/status/404`], 'filtered by status');
  await filter.fill('');
  await waitUntil(async () => (await urls()).length === 3, 'unfiltered');

  // Arrow keys walk the entries past the day heading; Enter opens the one reached.
  await list.focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitUntil(
    () =>
      page.evaluate((url) => {
        const s = window.__qd.stores.tabs.getState();
        return s.tabs.find((x) => x.id === s.activeId)?.draft.url === url;
      }, `${http.url}/echo/one`),
    'the second entry opened by keys',
  );

  await list.locator('.history-row').first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Copy URL' }).click();
  await page.locator('.toast', { hasText: 'URL copied' }).waitFor();
  checkEqual(await page.evaluate(() => navigator.clipboard.readText()), refused, 'clipboard');

  await list.locator('.history-row').nth(1).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  await waitUntil(async () => (await urls()).length === 2, 'row deleted');
  checkEqual(
    (await t.server.ipc('history_list', { limit: null, before: null })).map((h) => h.url),
    [refused, `${http.url}/status/404`],
    'history rows left',
  );

  await page.getByRole('button', { name: 'Clear history' }).click();
  const ask = page.getByRole('alertdialog', {
    name: 'Clear the request history?',
  });
  await ask.getByRole('button', { name: 'Clear' }).click();
  await page.getByText('Every request you send is saved here, with its response.').waitFor();
  checkEqual(
    await t.server.ipc('history_list', { limit: null, before: null }),
    [],
    'history after clearing',
  );
  // The refused send's command answers with an error status, which the browser logs once.
  checkEqual(
    t.errors(page),
    ['Failed to load resource: the server responded with a status of 400 (Bad Request)'],
    'console errors',
  );
});

test('panels: screenshots of the cookie manager, the history section and the settings dialog', async (t) => {
  const http = await t.httpServer();
  const inAMonth = Math.floor(Date.now() / 1000) + 30 * 24 * 3600;
  await seed(t.server, [
    jarCookie({
      domain: '.shop.test',
      includeSubdomains: true,
      name: 'cart',
      value: 'apples%2Cpears',
      expires: inAMonth,
    }),
    jarCookie({
      domain: 'shop.test',
      name: 'session_id',
      value: '9f2c1e7a4b6d8f0a3c5e7b9d1f3a5c7e',
      secure: true,
      httpOnly: true,
    }),
    jarCookie({
      domain: 'api.test',
      name: 'theme',
      value: 'dark',
      path: '/app',
    }),
    jarCookie({
      domain: 'auth.api.test',
      name: 'csrf',
      value: 'x1y2z3',
      secure: true,
      expires: inAMonth,
    }),
  ]);
  const page = await open(t);
  await page.setViewportSize({ width: 1280, height: 860 });
  await send(page, `${http.url}/echo/users?page=2`);
  await send(page, `${http.url}/status/404`, 'DELETE');
  await send(page, `${http.url}/echo/orders`, 'POST');
  await page.getByRole('tab', { name: 'History' }).click();
  await page.getByRole('listbox', { name: 'History' }).locator('.history-row').nth(2).waitFor();
  await t.shoot(page, 'panels-history-section');

  await page.evaluate(() => window.__qd.stores.ui.getState().set({ cookies: { domain: null } }));
  await manager(page).locator('.cookie-row').nth(3).waitFor();
  await t.shoot(page, 'panels-cookie-manager');
  await manager(page).locator('.cookie-row', { hasText: 'cart' }).click();
  await manager(page).getByRole('form', { name: 'Edit cookie' }).waitFor();
  await t.shoot(page, 'panels-cookie-form');
  await page.keyboard.press('Escape');
  await manager(page).waitFor({ state: 'detached' });

  await page.setViewportSize({ width: 1280, height: 1180 });
  const settings = await openSettings(page);
  await settings.getByText('Data folder').waitFor();
  await t.shoot(page, 'panels-settings-dialog');
  checkEqual(t.errors(page), [], 'console errors');
});
