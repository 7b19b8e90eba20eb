// Environments in the page: the selector and the scope pop-over in the tab bar, the sidebar
// section, the environment tab, the "Define variables" dialog and sends that use the active
// environment. Requests go only to the loopback server a journey starts.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, checkEqual, test, waitUntil } from './harness.mjs';

// The Russian dictionary, for the one text a screenshot puts into the page itself.
const RU = Object.assign(
  {},
  ...Object.values(JSON.parse(readFileSync(new URL('../../ui/src/i18n/ru.json', import.meta.url)))),
);

// ---------------------------------------------------------------- helpers

const v = (key, value, extra = {}) => ({ key, value, enabled: true, ...extra });

async function createEnvironment(server, name, variables) {
  return server.ipc('create_environment', { name, variables });
}

async function createCollection(server, name, variables = []) {
  return server.ipc('create_collection', { name, data: { variables } });
}

async function createRequest(server, collectionId, name, url) {
  return server.ipc('create_request', {
    collectionId,
    parentId: null,
    name,
    data: { method: 'GET', url },
  });
}

/** The environment record the back end holds now. */
async function stored(server, id) {
  const ws = await server.ipc('load_workspace');
  return ws.environments.find((e) => e.id === id) ?? null;
}

async function open(t) {
  const page = await t.openApp();
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
  );
  return page;
}

const selector = (page) => page.getByRole('button', { name: 'Active environment', exact: true });

/** Picks an entry of the environment selector's menu. */
async function choose(page, label) {
  await selector(page).click();
  await page.locator('.context-menu').getByText(label, { exact: true }).click();
  await page.locator('.context-menu').waitFor({ state: 'detached' });
}

async function showSection(page) {
  await page.getByRole('tab', { name: 'Environments' }).click();
  await page.locator('.env-section').waitFor();
}

const envRow = (page, name) =>
  page.locator('.env-row', {
    has: page.locator(`.env-name:text-is("${name}")`),
  });

const toast = (page, text) => page.locator('.toast', { hasText: text });

const activeEnvId = (page) =>
  page.evaluate(() => window.__qd.stores.workspace.getState().activeEnvId);

/** Hovers the first {{reference}} of the URL field and answers the tooltip's badge text. */
async function badgeOfFirstReference(page) {
  // Away first, so a tooltip still open from an earlier hover is gone.
  await page.mouse.move(1, 400);
  await page.locator('.qd-var-tip').waitFor({ state: 'detached' });
  await page.locator('.request-view .cm-var').first().hover();
  const badge = page.locator('.qd-var-tip .qd-var-tip-badge');
  await badge.waitFor();
  return badge.textContent();
}

// ---------------------------------------------------------------- journeys

test('environments: a name in the active environment and the collection shows the environment, then the collection after deactivating', async (t) => {
  const c = await createCollection(t.server, 'Shop', [v('host', 'from-collection')]);
  const r = await createRequest(t.server, c.id, 'List', 'http://127.0.0.1:9/{{host}}/list');
  await createEnvironment(t.server, 'Dev', [v('host', 'from-environment')]);
  const page = await open(t);
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), r.id);
  await page.locator('.request-view .cm-var').first().waitFor();

  checkEqual(await badgeOfFirstReference(page), 'Collection · Shop', 'badge with no environment');
  await choose(page, 'Dev');
  await t.waitForText(page, '.env-selector-name', 'Dev');
  checkEqual(await badgeOfFirstReference(page), 'Environment · Dev', 'badge with Dev active');
  checkEqual(
    await page.textContent('.qd-var-tip .qd-var-tip-value'),
    'from-environment',
    'value shown with Dev active',
  );

  // Deactivated from the sidebar's round switch.
  await showSection(page);
  const sw = envRow(page, 'Dev').getByRole('switch');
  checkEqual(await sw.getAttribute('aria-checked'), 'true', 'switch of the active environment');
  checkEqual(
    await sw.getAttribute('title'),
    'Active environment (click to deactivate)',
    'tooltip of the switch when on',
  );
  await sw.click();
  await t.waitForText(page, '.env-selector-name', 'No environment');
  checkEqual(await badgeOfFirstReference(page), 'Collection · Shop', 'badge after deactivating');
  checkEqual(
    await page.textContent('.qd-var-tip .qd-var-tip-value'),
    'from-collection',
    'value after deactivating',
  );
  checkEqual(await t.errors(page), [], 'page errors');
});

test('environments: defining an existing key replaces its value, enables it and keeps it secret', async (t) => {
  const http = await t.httpServer();
  const dev = await createEnvironment(t.server, 'Dev', [
    v('token', 'old', { enabled: false, secret: true }),
    v('other', 'kept'),
  ]);
  const page = await open(t);
  await showSection(page);
  await envRow(page, 'Dev').getByRole('switch').click();
  await waitUntil(async () => (await activeEnvId(page)) === dev.id, 'Dev active');

  await page.locator('.tab-new').click();
  const url = page.locator('[aria-label="Request URL"]').first();
  await url.click();
  await page.keyboard.type(`${http.url}/echo?t={{token}}`);
  // The disabled row does not count: the request has one undefined variable.
  await page.locator('.undefined-chip').click();
  const dialog = page.getByRole('dialog', { name: 'Define variables' });
  await dialog.waitFor();
  checkEqual(
    await dialog.locator('.define-intro').textContent(),
    'This variable is used in this request but not defined in the active environment, the collection or globals.',
    'intro for one name',
  );
  const value = dialog.locator('input[aria-label="token"]');
  checkEqual(await value.getAttribute('type'), 'password', 'a secret-looking name starts secret');
  checkEqual(
    await dialog.locator('.define-target-text').textContent(),
    'Environment “Dev”',
    'initial target is the active environment',
  );
  // The row itself is switched off: the stored variable was secret, so it stays secret.
  const secretSwitch = dialog.getByRole('button', {
    name: 'Secret: hidden on screen',
  });
  await secretSwitch.click();
  checkEqual(await value.getAttribute('type'), 'text', 'switched off');
  await value.fill('new-value');
  await value.press('Enter');
  await toast(page, 'Added 1 variable to “Dev”').waitFor();
  await dialog.waitFor({ state: 'detached' });

  const record = await stored(t.server, dev.id);
  checkEqual(
    record.variables.map((x) => [x.key, x.value, x.enabled, x.secret === true]),
    [
      ['token', 'new-value', true, true],
      ['other', 'kept', true, false],
    ],
    'variables of Dev',
  );
  // The chip is gone: the name resolves now.
  await page.locator('.undefined-chip').waitFor({ state: 'detached' });
  checkEqual(await t.errors(page), [], 'page errors');
});

test('environments: "Define variables" without an active environment creates one named after the collection and activates it', async (t) => {
  const c = await createCollection(t.server, 'Billing');
  const r = await createRequest(t.server, c.id, 'Pay', 'http://127.0.0.1:9/{{a}}/{{b}}');
  const page = await open(t);
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), r.id);
  await page.locator('.undefined-chip').click();
  const dialog = page.getByRole('dialog', { name: 'Define variables' });
  await dialog.waitFor();
  checkEqual(
    await dialog.locator('.define-intro').textContent(),
    'These 2 variables are used in this request but not defined in the active environment, the collection or globals.',
    'intro for two names',
  );
  checkEqual(
    await dialog.locator('.define-target-text').textContent(),
    'New environment',
    'target',
  );
  const name = dialog.getByRole('textbox', { name: 'Name', exact: true });
  checkEqual(
    await name.inputValue(),
    'Billing',
    'the new environment is named after the collection',
  );
  await name.fill('');
  check(
    await dialog.getByRole('button', { name: 'Save', exact: true }).isDisabled(),
    'Save is disabled while the name is empty',
  );
  await name.fill('Billing local');
  await dialog.locator('input[aria-label="a"]').fill('1');
  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await toast(
    page,
    'Added 2 variables to the new environment “Billing local” (now active)',
  ).waitFor();
  await t.waitForText(page, '.env-selector-name', 'Billing local');
  const ws = await t.server.ipc('load_workspace');
  const created = ws.environments.find((e) => e.name === 'Billing local');
  checkEqual(
    created.variables.map((x) => [x.key, x.value, x.enabled]),
    [
      ['a', '1', true],
      ['b', '', true],
    ],
    'variables of the new environment',
  );
  checkEqual(await activeEnvId(page), created.id, 'the new environment is active');
});

test('environments: deleting the active environment leaves none active and closes its tab even with unsaved changes', async (t) => {
  const dev = await createEnvironment(t.server, 'Dev', [v('a', '1')]);
  await createEnvironment(t.server, 'Prod', []);
  const page = await open(t);
  await choose(page, 'Dev');
  await showSection(page);
  await envRow(page, 'Dev').click();
  const nameField = page.locator('.env-tab').getByRole('textbox', { name: 'Name' });
  await nameField.fill('Dev edited');
  await page.locator('.tab.is-dirty').waitFor();

  await envRow(page, 'Dev').click({ button: 'right' });
  await page.locator('.context-menu').getByText('Delete', { exact: true }).click();
  const confirmBox = page.getByRole('alertdialog');
  await confirmBox.waitFor();
  checkEqual(
    await confirmBox.locator('.confirm-message').textContent(),
    '1 variable will be deleted. This cannot be undone.',
    'confirmation message',
  );
  await confirmBox.getByRole('button', { name: 'Delete' }).click();
  await waitUntil(async () => (await stored(t.server, dev.id)) === null, 'Dev deleted');
  await page.locator('.env-tab').waitFor({ state: 'detached' });
  checkEqual(await page.locator('[role=alertdialog]').count(), 0, 'no question about the changes');
  checkEqual(
    await page.evaluate(() => window.__qd.stores.tabs.getState().tabs.length),
    0,
    'open tabs',
  );
  checkEqual(await activeEnvId(page), null, 'active environment');
  await t.waitForText(page, '.env-selector-name', 'No environment');
  // The cleared choice is what the next start restores.
  await waitUntil(async () => {
    const text = await t.server.ipc('kv_get', { key: 'ui' });
    return text && JSON.parse(text).activeEnvId === null;
  }, 'stored active environment cleared');
  checkEqual(
    await page.locator('.env-row .env-name').allTextContents(),
    ['Globals', 'Prod'],
    'rows left',
  );
});

test('environments: the globals name cannot be edited and the globals save as "Globals"', async (t) => {
  // A name changed outside the page (an older import) is put back by the next save.
  await t.server.ipc('save_environment', {
    id: 'globals',
    name: 'Old globals',
    variables: [],
  });
  const page = await open(t);
  await showSection(page);
  await page.locator('.env-row-globals').click();
  const tab = page.locator('.env-tab');
  await tab.waitFor();
  checkEqual(await tab.locator('.node-heading').textContent(), 'Global variables', 'heading');
  checkEqual(await tab.getByRole('textbox', { name: 'Name' }).count(), 0, 'no name field');
  checkEqual(await tab.locator('.env-fixed-name').textContent(), 'Globals', 'name shown');
  checkEqual(await tab.getByRole('button', { name: 'Set active' }).count(), 0, 'no Set active');

  const keyField = tab.locator('.qd-grid-row.is-ghost .qd-cell-key .cm-content');
  await keyField.click();
  await page.keyboard.type('region');
  await tab.locator('.qd-grid-row:not(.is-ghost) .qd-cell-value .cm-content').first().click();
  await page.keyboard.type('eu');
  await tab.getByRole('button', { name: 'Save', exact: true }).click();
  const record = await waitUntil(async () => {
    const g = await stored(t.server, 'globals');
    return g.variables.length === 1 ? g : null;
  }, 'globals saved');
  checkEqual(record.name, 'Globals', 'stored name');
  checkEqual(
    record.variables.map((x) => [x.key, x.value, x.enabled]),
    [['region', 'eu', true]],
    'stored variables',
  );
  await page.locator('.tab.is-dirty').waitFor({ state: 'detached' });
  checkEqual(await t.errors(page), [], 'page errors');
});

test('environments: checking a collection whose variables are all defined only notifies', async (t) => {
  const all = await createCollection(t.server, 'Defined', [v('host', 'h')]);
  await createRequest(t.server, all.id, 'One', 'http://127.0.0.1:9/{{host}}/{{$guid}}');
  const some = await createCollection(t.server, 'Missing', []);
  await createRequest(t.server, some.id, 'One', 'http://127.0.0.1:9/{{base}}/1');
  await createRequest(t.server, some.id, 'Two', 'http://127.0.0.1:9/{{base}}/{{id}}');
  const page = await open(t);
  await page.locator('.tree-row').first().waitFor();
  const collectionRow = (name) =>
    page.locator('.tree-row', {
      has: page.locator(`.tree-name[title="${name}"]`),
    });

  await collectionRow('Defined').click({ button: 'right' });
  await page.locator('.context-menu').getByText('Undefined variables…').click();
  await toast(page, 'All variables used in “Defined” are defined').waitFor();
  checkEqual(await page.locator('.define-dialog').count(), 0, 'no dialog');
  checkEqual(
    await page.evaluate(() => window.__qd.stores.ui.getState().defineVars),
    null,
    'dialog state',
  );

  // The other collection does miss names: the dialog lists them with their uses.
  await collectionRow('Missing').click({ button: 'right' });
  await page.locator('.context-menu').getByText('Undefined variables…').click();
  const dialog = page.getByRole('dialog', { name: 'Define variables' });
  await dialog.waitFor();
  checkEqual(
    await dialog
      .locator('.define-row')
      .evaluateAll((rows) =>
        rows.map((r) => [
          r.querySelector('.define-ref').textContent,
          r.querySelector('.define-uses')?.textContent ?? null,
        ]),
      ),
    [
      ['{{base}}', 'in 2 places'],
      ['{{id}}', 'in 1 place'],
    ],
    'rows',
  );
  check(
    (await dialog.locator('.define-intro').textContent()).includes('used in “Missing”'),
    'intro names the collection',
  );
});

test('environments: a send uses the active environment, and the other one after switching', async (t) => {
  const http = await t.httpServer();
  await createEnvironment(t.server, 'Dev', [v('base', http.url), v('tag', 'dev')]);
  await createEnvironment(t.server, 'Prod', [v('base', http.url), v('tag', 'prod')]);
  const page = await open(t);
  await choose(page, 'Dev');
  await page.locator('.tab-new').click();
  await page.locator('[aria-label="Request URL"]').first().click();
  await page.keyboard.type('{{base}}/echo?tag={{tag}}');

  const send = async () => {
    const before = http.requests.length;
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await waitUntil(() => http.requests.length > before, 'the request to arrive');
    await waitUntil(
      () =>
        page.evaluate(() => {
          const s = window.__qd.stores.tabs.getState();
          return s.responses[s.activeId]?.status === 'done';
        }),
      'the response',
    );
    return http.requests.at(-1);
  };

  const first = await send();
  checkEqual([first.path, first.query], ['/echo', '?tag=dev'], 'request with Dev active');
  await choose(page, 'Prod');
  await t.waitForText(page, '.env-selector-name', 'Prod');
  const second = await send();
  checkEqual([second.path, second.query], ['/echo', '?tag=prod'], 'request with Prod active');
  await choose(page, 'No environment');
  checkEqual(await activeEnvId(page), null, 'no environment after choosing none');
});

test('environments: screenshots of the selector, the scope pop-over, the section, an environment tab and the dialog', async (t) => {
  const c = await createCollection(t.server, 'Shop API', [
    v('baseUrl', 'https://shop.example.test/v2'),
    v('pageSize', '25'),
    v('legacy', 'off', { enabled: false }),
  ]);
  const r = await createRequest(
    t.server,
    c.id,
    'List orders',
    '{{baseUrl}}/orders?size={{pageSize}}',
  );
  await createEnvironment(t.server, 'Development', [
    v('baseUrl', 'http://127.0.0.1:8080', { description: 'Local server' }),
    v('token', 'dev-token-123456', { secret: true }),
    v('userId', ''),
  ]);
  await createEnvironment(t.server, 'Production', [v('baseUrl', 'https://api.example.test')]);
  await createEnvironment(t.server, 'Staging', []);
  await t.server.ipc('save_environment', {
    id: 'globals',
    name: 'Globals',
    variables: [v('region', 'eu-west')],
  });
  const page = await open(t);
  await page.setViewportSize({ width: 1280, height: 760 });
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), r.id);
  await choose(page, 'Development');

  const openSelector = async (p) => {
    await p.evaluate(() => window.__qd.closeMenu());
    // By class: the button's name changes with the language.
    await p.locator('.env-selector-btn').click();
    await p.locator('.context-menu').waitFor();
  };
  await openSelector(page);
  await t.shoot(page, 'environments-selector', { prepare: openSelector });
  await page.evaluate(() => window.__qd.closeMenu());

  await page.getByRole('button', { name: 'Variables in scope' }).click();
  await page.locator('.scope-panel').waitFor();
  await t.shoot(page, 'environments-scope', {
    prepare: (p) => p.locator('.scope-panel').waitFor(),
  });
  await page.keyboard.press('Escape');
  await page.locator('.scope-panel').waitFor({ state: 'detached' });

  await showSection(page);
  await envRow(page, 'Development').click();
  await page.locator('.env-tab').waitFor();
  await t.shoot(page, 'environments-tab', {
    prepare: (p) => p.locator('.env-tab').waitFor(),
  });
  await page.locator('.env-row-globals').click();
  await t.shoot(page, 'environments-globals', {
    prepare: (p) => p.locator('.env-tab').waitFor(),
  });

  // The dialog as the collection check opens it; its source text is written in the language of
  // the moment it opens, so each look opens it again.
  const openDefine = async (p) => {
    const ru = (await p.evaluate(() => document.documentElement.lang)) === 'ru';
    const source = (ru ? RU['used in “{name}”'] : 'used in “{name}”').replace('{name}', 'Shop API');
    await p.evaluate(
      ([collectionId, source]) =>
        window.__qd.stores.ui.getState().set({
          defineVars: {
            names: [
              { name: 'apiKey', uses: 3 },
              { name: 'orderId', uses: 1 },
              { name: 'currency', uses: 2 },
            ],
            collectionId,
            source,
          },
        }),
      [c.id, source],
    );
    await p.locator('.define-dialog').waitFor();
  };
  await openDefine(page);
  await t.shoot(page, 'environments-define', { prepare: openDefine });
  checkEqual(await t.errors(page), [], 'page errors');
});

test('environments: screenshot of the empty section', async (t) => {
  const page = await open(t);
  await page.setViewportSize({ width: 1280, height: 760 });
  await showSection(page);
  await page.locator('.env-empty').waitFor();
  await t.shoot(page, 'environments-empty', {
    prepare: (p) => p.locator('.env-empty').waitFor(),
  });
});

test('environments: the scope pop-over lists each layer, masks secrets until asked, and its Edit links open the tabs', async (t) => {
  const c = await createCollection(t.server, 'Shop', [
    v('page', '1'),
    v('old', 'x', { enabled: false }),
  ]);
  const r = await createRequest(t.server, c.id, 'List', 'http://127.0.0.1:9/{{page}}');
  await createEnvironment(t.server, 'Dev', [
    v('token', 'abc', { secret: true }),
    v('blank', ''),
    v('', 'no key'),
  ]);
  const page = await open(t);
  const eye = page.getByRole('button', { name: 'Variables in scope' });
  const panel = page.getByRole('dialog', { name: 'Variables in scope' });
  const sections = () =>
    panel
      .locator('.scope-section')
      .evaluateAll((list) =>
        list.map((s) => [
          s.querySelector('.scope-section-title').textContent,
          s.querySelector('.link-btn')?.textContent ?? null,
          [...s.querySelectorAll('.scope-row')].map(
            (row) =>
              `${row.querySelector('.scope-key').textContent}=${row.querySelector('.scope-value').textContent}${row.classList.contains('is-disabled') ? ' (off)' : ''}`,
          ),
          s.querySelector('.scope-none')?.textContent ?? null,
        ]),
      );

  // No environment, no tab.
  await eye.click();
  await panel.waitFor();
  checkEqual(
    await sections(),
    [
      ['Environment', null, [], 'No active environment'],
      ['Collection', null, [], 'The active tab is not in a collection'],
      ['Globals', 'Edit', [], 'No variables'],
    ],
    'sections with nothing active',
  );
  checkEqual(
    await panel.locator('.scope-foot').textContent(),
    'Priority: environment → collection → globals',
    'priority line',
  );
  await page.keyboard.press('Escape');
  await panel.waitFor({ state: 'detached' });

  await choose(page, 'Dev');
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), r.id);
  await page.locator('.request-view .cm-var').first().waitFor();
  await eye.click();
  await panel.waitFor();
  checkEqual(
    await sections(),
    [
      ['Environment · Dev', 'Edit', ['token=••••••', 'blank=empty'], null],
      ['Collection · Shop', 'Edit', ['page=1', 'old=x (off)'], null],
      ['Globals', 'Edit', [], 'No variables'],
    ],
    'sections with Dev and a request of Shop',
  );
  await panel.getByRole('button', { name: 'Show secrets' }).click();
  check((await sections())[0][2].includes('token=abc'), 'the secret shows once asked');
  await panel.getByRole('button', { name: 'Hide secrets' }).waitFor();

  // The pop-over stays inside the window, under the eye button, right edges aligned.
  const box = await panel.boundingBox();
  const button = await eye.boundingBox();
  const width = page.viewportSize().width;
  check(
    box.x >= 8 && box.x + box.width <= width - 8 + 0.5,
    `inside the window: ${JSON.stringify(box)}`,
  );
  check(Math.abs(box.y - (button.y + button.height + 6)) < 1, `6 px below the button: ${box.y}`);

  // A press outside closes it; Edit of the collection opens its Variables panel.
  await page.mouse.click(400, 500);
  await panel.waitFor({ state: 'detached' });
  await eye.click();
  await panel.locator('.scope-section').nth(1).getByRole('button', { name: 'Edit' }).click();
  await panel.waitFor({ state: 'detached' });
  await page.locator('.node-view').waitFor();
  checkEqual(
    await page.evaluate(() => {
      const s = window.__qd.stores.tabs.getState();
      const tab = s.tabs.find((x) => x.id === s.activeId);
      return [tab.kind, tab.panel];
    }),
    ['collection', 'variables'],
    "tab opened by the collection's Edit",
  );
  await eye.click();
  await panel.locator('.scope-section').first().getByRole('button', { name: 'Edit' }).click();
  await page.locator('.env-tab').waitFor();
  checkEqual(await t.errors(page), [], 'page errors');
});

test('environments: new, rename, duplicate and export from the section, and Manage environments from the selector', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'qd-env-export-'));
  try {
    const page = await open(t);
    await choose(page, 'Manage environments');
    await page.locator('.env-empty').waitFor();

    // New: named through the prompt, then listed and opened in its tab.
    await page.locator('.env-head').getByRole('button', { name: 'New environment' }).click();
    const promptBox = page.getByRole('dialog', { name: 'New environment' });
    const nameField = promptBox.getByRole('textbox');
    checkEqual(await nameField.inputValue(), 'New environment', 'proposed name');
    await nameField.fill('  a/b: Dev?  ');
    await promptBox.getByRole('button', { name: 'Create' }).click();
    await page.locator('.env-tab').waitFor();
    await envRow(page, 'a/b: Dev?').waitFor();
    checkEqual(
      await page.locator('.env-hint').textContent(),
      '1 environment. Click the circle to make one active.',
      'hint',
    );

    // Rename from the row's More button: the open tab follows.
    await envRow(page, 'a/b: Dev?').hover();
    await envRow(page, 'a/b: Dev?').getByRole('button', { name: 'More' }).click();
    checkEqual(
      await page.locator('.context-menu [role^=menuitem]').allTextContents(),
      ['Set active', 'Rename', 'Duplicate', 'Export…', 'Delete'],
      'menu of an inactive environment',
    );
    await page.getByRole('menuitem', { name: 'Rename' }).click();
    const renameBox = page.getByRole('dialog', { name: 'Rename environment' });
    await renameBox.getByRole('textbox').fill('a/b: Stage?');
    await renameBox.getByRole('button', { name: 'Rename' }).click();
    await envRow(page, 'a/b: Stage?').waitFor();
    checkEqual(
      await page.locator('.env-tab').getByRole('textbox', { name: 'Name' }).inputValue(),
      'a/b: Stage?',
      'name in the open tab',
    );
    await page.locator('.tab.is-dirty').waitFor({ state: 'detached' });

    // Duplicate, then export the copy: the proposed file name is the safe name.
    await envRow(page, 'a/b: Stage?').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Duplicate' }).click();
    await envRow(page, 'a/b: Stage? Copy').waitFor();
    const target = join(dir, 'stage.json');
    await envRow(page, 'a/b: Stage? Copy').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Export…' }).click();
    const exportBox = page.getByRole('dialog', { name: 'Export environment' });
    const path = exportBox.getByRole('textbox', { name: 'Path' });
    checkEqual(await path.inputValue(), 'a b Stage Copy.environment.json', 'proposed file name');
    await path.fill(target);
    await exportBox.getByRole('button', { name: 'Save' }).click();
    await toast(page, 'Exported “a/b: Stage? Copy”').waitFor();
    check(existsSync(target), 'the export file exists');
    JSON.parse(readFileSync(target, 'utf8'));

    // The globals offer export only.
    await page.locator('.env-row-globals').click({ button: 'right' });
    checkEqual(
      await page.locator('.context-menu [role^=menuitem]').allTextContents(),
      ['Export…'],
      'menu of the globals',
    );
    await page.keyboard.press('Escape');
    const ws = await t.server.ipc('load_workspace');
    checkEqual(
      ws.environments.map((e) => e.name),
      ['Globals', 'a/b: Stage?', 'a/b: Stage? Copy'],
      'environments stored',
    );
    checkEqual(await t.errors(page), [], 'page errors');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('environments: Define… in a tooltip saves the name into the collection chosen under Save to', async (t) => {
  const c = await createCollection(t.server, 'Shop', [v('host', 'h')]);
  const r = await createRequest(t.server, c.id, 'List', 'http://127.0.0.1:9/{{host}}/{{missing}}');
  await createEnvironment(t.server, 'Dev', []);
  const page = await open(t);
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), r.id);
  await page.locator('.request-view .cm-var-missing').hover();
  await page.locator('.qd-var-tip-define').click();
  const dialog = page.getByRole('dialog', { name: 'Define variables' });
  await dialog.waitFor();
  checkEqual(
    await dialog.locator('.define-intro').textContent(),
    'This variable is used here but not defined in the active environment, the collection or globals.',
    'intro',
  );
  await dialog.locator('input[aria-label="missing"]').fill('42');
  await dialog.locator('.define-target-btn').click();
  checkEqual(
    await page
      .locator('.context-menu .menu-heading, .context-menu [role^=menuitem]')
      .allTextContents(),
    ['Environment', 'Dev', 'New environment…', 'Collection “Shop”', 'Globals'],
    'Save to menu',
  );
  await page.getByRole('menuitemcheckbox', { name: 'Collection “Shop”' }).click();
  checkEqual(
    await dialog.locator('.define-target-text').textContent(),
    'Collection “Shop”',
    'chosen target',
  );
  checkEqual(
    await dialog.getByRole('textbox', { name: 'Name', exact: true }).count(),
    0,
    'no name field',
  );
  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await toast(page, 'Added 1 variable to the collection “Shop”').waitFor();
  const ws = await t.server.ipc('load_workspace');
  checkEqual(
    ws.collections
      .find((x) => x.id === c.id)
      .data.variables.map((x) => [x.key, x.value, x.enabled]),
    [
      ['host', 'h', true],
      ['missing', '42', true],
    ],
    'collection variables',
  );
  await page.locator('.request-view .cm-var-missing').waitFor({ state: 'detached' });
  checkEqual(await t.errors(page), [], 'page errors');
});
