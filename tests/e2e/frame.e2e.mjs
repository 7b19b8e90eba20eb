// The page's frame on the serve face: boot and its failure, the theme before the first paint,
// the restored "ui" state, the language switch, the IPC origin rule, and screenshots.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { check, checkEqual, test, waitUntil } from './harness.mjs';

const ready = (page) =>
  page.waitForFunction(() => window.__qd && document.querySelector('#root > .app'), null, {
    timeout: 30_000,
  });

test('the first paint is dark when browser storage cannot be read', async (t) => {
  const page = await t.newPage({ colorScheme: 'light' });
  await page.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        throw new DOMException('denied', 'SecurityError');
      },
    });
    window.__firstTheme = null;
    new MutationObserver((_, observer) => {
      window.__firstTheme = document.documentElement.getAttribute('data-theme');
      observer.disconnect();
    }).observe(document, {
      attributes: true,
      subtree: true,
      attributeFilter: ['data-theme'],
    });
  });
  await t.openApp(page);
  checkEqual(await page.evaluate(() => window.__firstTheme), 'dark', 'first theme');
  // The page itself still starts: a theme it cannot remember is no reason to fail.
  checkEqual(await page.locator('.boot-error').count(), 0, 'boot errors');
});

test('a stored "ui" naming a deleted folder and environment restores without them', async (t) => {
  const ipc = t.server.ipc.bind(t.server);
  const collection = await ipc('create_collection', {
    name: 'Shop',
    data: null,
  });
  const kept = await ipc('create_folder', {
    collectionId: collection.id,
    parentId: null,
    name: 'Kept',
  });
  const gone = await ipc('create_folder', {
    collectionId: collection.id,
    parentId: null,
    name: 'Gone',
  });
  const dev = await ipc('create_environment', { name: 'Dev', variables: null });
  const old = await ipc('create_environment', { name: 'Old', variables: null });
  const stored = {
    expanded: { [collection.id]: true, [kept.id]: true, [gone.id]: true },
    activeEnvId: old.id,
    section: 'environments',
  };
  await ipc('kv_set', { key: 'ui', value: JSON.stringify(stored) });
  await ipc('delete_node', { kind: 'item', id: gone.id });
  await ipc('delete_environment', { id: old.id });

  const page = await t.openApp();
  await ready(page);
  const restored = () =>
    page.evaluate(() => {
      const ws = window.__qd.stores.workspace.getState();
      const ui = window.__qd.stores.ui.getState();
      return {
        expanded: ws.expanded,
        activeEnvId: ws.activeEnvId,
        section: ui.section,
      };
    });
  checkEqual(
    await restored(),
    {
      expanded: { [collection.id]: true, [kept.id]: true },
      activeEnvId: null,
      section: 'environments',
    },
    'restored ui state',
  );
  // Restoring writes nothing; the next change writes the three values once things are quiet.
  checkEqual(await ipc('kv_get', { key: 'ui' }), JSON.stringify(stored), 'stored before a change');
  await page.evaluate((id) => window.__qd.stores.workspace.getState().setActiveEnv(id), dev.id);
  await waitUntil(
    async () => (await ipc('kv_get', { key: 'ui' })).includes(dev.id),
    'the ui state to be written',
  );
  checkEqual(
    JSON.parse(await ipc('kv_get', { key: 'ui' })),
    {
      expanded: { [collection.id]: true, [kept.id]: true },
      activeEnvId: dev.id,
      section: 'environments',
    },
    'written ui state',
  );
});

test('a setting and the sidebar state changed just before the browser tab closed are stored', async (t) => {
  const ipc = t.server.ipc.bind(t.server);
  const collection = await ipc('create_collection', { name: 'Shop', data: null });
  const page = await t.openApp();
  await ready(page);
  await page.waitForFunction(() => window.__qd.stores.settings.getState().loaded);
  await page.getByRole('treeitem', { name: /Shop/ }).first().click();
  await page.waitForFunction(
    (id) => window.__qd.stores.workspace.getState().expanded[id] === true,
    collection.id,
  );
  // As a dragged split would; the page goes before its write is due.
  await page.evaluate(() => window.__qd.stores.settings.getState().update({ splitRatio: 0.3 }));
  await page.close();
  await waitUntil(
    async () => JSON.parse((await ipc('kv_get', { key: 'settings' })) ?? '{}').splitRatio === 0.3,
    'the changed setting stored',
  );
  await waitUntil(
    async () =>
      JSON.parse((await ipc('kv_get', { key: 'ui' })) ?? '{}').expanded?.[collection.id] === true,
    'the expanded collection stored',
  );
});

test('a folder whose stored document is not JSON makes boot show the error block', async (t) => {
  const collection = await t.server.ipc('create_collection', {
    name: 'Broken',
    data: null,
  });
  const folder = await t.server.ipc('create_folder', {
    collectionId: collection.id,
    parentId: null,
    name: 'Damaged',
  });
  // Damage the row the way a foreign tool could, behind the back end's back.
  execFileSync('python3', [
    '-c',
    'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); ' +
      'c.execute("UPDATE items SET data=? WHERE id=?", ("{not json", sys.argv[2])); c.commit()',
    join(t.server.dataDir, 'quenderby.db'),
    folder.id,
  ]);
  const page = await t.openApp();
  await page.waitForSelector('#root > .boot-error');
  const shown = await page.$eval('#root', (root) => ({
    children: root.children.length,
    tag: root.firstElementChild?.tagName,
    text: root.textContent,
  }));
  checkEqual([shown.children, shown.tag], [1, 'PRE'], 'the root holds only the error block');
  check(
    shown.text.startsWith('Quenderby could not start:\n\n') && shown.text.length > 30,
    `error block text: ${JSON.stringify(shown.text)}`,
  );
});

test('switching the language re-renders every text, keeps open dialogs and tells the back end', async (t) => {
  const page = await t.newPage();
  const languages = [];
  await page.route('**/ipc/set_language', (route) => {
    languages.push(JSON.parse(route.request().postData() ?? '{}').lang);
    route.continue();
  });
  await t.openApp(page);
  await ready(page);
  await waitUntil(() => languages.includes('en'), 'set_language at start');
  await page.evaluate(() => {
    window.__qd.prompt({ title: 'Name', value: 'kept draft' });
    window.__qd.toast('Not translated: a value, not a key', 'info', 60_000);
  });
  await page.getByRole('button', { name: 'Cancel' }).waitFor();
  const english = await page.evaluate(() => document.body.innerText);

  await page.evaluate(() => window.__qd.stores.settings.getState().update({ language: 'ru' }));
  await page.getByRole('button', { name: 'Отмена' }).waitFor();
  checkEqual(await page.getAttribute('html', 'lang'), 'ru', 'document language');
  checkEqual(
    await page.$eval('.prompt-dialog input', (el) => el.value),
    'kept draft',
    'the open prompt keeps its text',
  );
  const russian = await page.evaluate(() => document.body.innerText);
  for (const word of ['Cancel', 'Version', 'Data folder']) {
    check(english.includes(word), `"${word}" shown in English`);
    check(!russian.includes(word), `"${word}" still shown after switching to Russian`);
  }
  check(russian.includes('Отмена') && russian.includes('ОК'), 'prompt buttons in Russian');
  await waitUntil(
    async () =>
      JSON.parse((await t.server.ipc('kv_get', { key: 'settings' })) ?? '{}').language === 'ru',
    'the language to be stored',
  );
  checkEqual(languages.at(-1), 'ru', 'last set_language');
  checkEqual(t.errors(page), [], 'console errors');
});

test('in the serve face a page of another origin cannot call a command', async (t) => {
  const page = await t.openApp();
  await ready(page);
  const other = await t.httpServer();
  // Same browser, so the session cookie exists; only the origin differs (another port).
  const foreign = await page.context().newPage();
  await foreign.goto(`${other.url}/html`);
  const outcomes = await foreign.evaluate(async (target) => {
    const body = JSON.stringify({ key: 'probe', value: 'from elsewhere' });
    const attempt = (init) =>
      fetch(`${target}/ipc/kv_set`, {
        method: 'POST',
        credentials: 'include',
        body,
        ...init,
      }).then(
        (res) => (res.type === 'opaque' ? 'opaque' : res.status),
        () => 'blocked',
      );
    return [
      await attempt({
        mode: 'no-cors',
        headers: { 'Content-Type': 'text/plain' },
      }),
      await attempt({ headers: { 'Content-Type': 'application/json' } }),
    ];
  }, t.server.origin);
  check(!outcomes.includes(200), `foreign calls answered ${JSON.stringify(outcomes)}`);
  checkEqual(await t.server.ipc('kv_get', { key: 'probe' }), null, 'nothing stored');

  // The same call with the token but a foreign Origin header is refused outright.
  const res = await t.server.http('POST', '/ipc/kv_set', {
    headers: {
      'Content-Type': 'application/json',
      'X-Quenderby-Token': t.server.token,
      Origin: other.url,
    },
    body: JSON.stringify({ key: 'probe', value: 'x' }),
  });
  checkEqual(res.status, 403, 'status for a foreign origin');
  checkEqual(await t.server.ipc('kv_get', { key: 'probe' }), null, 'still nothing stored');
});

const wide = { viewport: { width: 1280, height: 800 } };

test('screenshots: the frame on the back end and on the preview', async (t) => {
  const page = await t.newPage(wide);
  await t.openApp(page);
  await ready(page);
  await t.shoot(page, 'frame-backend');
  const preview = await t.newPage(wide);
  await preview.route('**/bridge.js', (route) =>
    route.fulfill({ status: 200, contentType: 'text/javascript', body: '' }),
  );
  await t.openApp(preview);
  await ready(preview);
  await t.shoot(preview, 'frame-preview');
  checkEqual(t.errors(page), [], 'console errors on the back end');
  checkEqual(t.errors(preview), [], 'console errors on the preview');
});

test('screenshots: confirmation with notifications, and a prompt', async (t) => {
  const page = await t.newPage(wide);
  await t.openApp(page);
  await ready(page);
  await page.evaluate(() => {
    window.__qd.toast('Saved “Users”', 'success', 60_000);
    window.__qd.toast('Cannot save: Database is locked', 'error', 60_000);
    window.__qd.confirm({
      title: 'Delete “Users”?',
      message: 'It contains 3 items. This cannot be undone.',
      buttons: [
        { label: 'Cancel', value: 'cancel' },
        { label: 'Delete', value: 'delete', kind: 'danger' },
      ],
    });
  });
  await page.locator('.confirm-dialog').waitFor();
  await t.shoot(page, 'conventions-confirm-toasts');
  await page.keyboard.press('Escape');
  // Not awaited: the prompt answers only when dismissed.
  await page.evaluate(() => {
    window.__qd.prompt({ title: 'New collection', label: 'Name', value: 'Users' });
  });
  await page.locator('.prompt-dialog').waitFor();
  await t.shoot(page, 'conventions-prompt');
});

test('screenshots: context menu and the drop overlay', async (t) => {
  const page = await t.newPage(wide);
  await t.openApp(page);
  await ready(page);
  await page.evaluate(() => {
    window.__qd.openMenu({ clientX: 700, clientY: 300 }, [
      { kind: 'heading', label: 'Request' },
      { label: 'Rename', shortcut: 'F2' },
      { label: 'Duplicate' },
      { label: 'Wrap lines', checked: true },
      { kind: 'separator' },
      { label: 'Delete', danger: true },
    ]);
  });
  await page.waitForFunction(() => document.activeElement?.classList.contains('context-menu'));
  await page.keyboard.press('ArrowDown');
  await t.shoot(page, 'conventions-menu');
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.__qd.stores.ui.getState().set({ dropActive: true }));
  await t.shoot(page, 'conventions-drop');
});
