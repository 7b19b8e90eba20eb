// Request tabs: opening, editing the URL and its parameters, saving, closing, sending, surviving
// deletions and restarts. Requests go only to a recorder server on 127.0.0.1 started here.
import { check, checkEqual, test } from './harness.mjs';
import { startRecorder } from './recorder.mjs';
import { reopenAfterRestart } from './pageActions.mjs';

// ---------------------------------------------------------------- page helpers

/** A collection "Shop" with a folder "Users" holding three requests, and "Orders" at the top. */
async function seed(server, base) {
  const c = await server.ipc('create_collection', { name: 'Shop', data: null });
  const folder = await server.ipc('create_folder', {
    collectionId: c.id,
    parentId: null,
    name: 'Users',
  });
  const doc = (method, url) => ({ method, url });
  const ids = {};
  for (const [name, url] of [
    ['List users', `${base}/users`],
    ['Get user', `${base}/users/1`],
    ['Find user', `${base}/users?q=ada`],
  ]) {
    ids[name] = (
      await server.ipc('create_request', {
        collectionId: c.id,
        parentId: folder.id,
        name,
        data: doc('GET', url),
      })
    ).id;
  }
  ids.Orders = (
    await server.ipc('create_request', {
      collectionId: c.id,
      parentId: null,
      name: 'Orders',
      data: doc('POST', `${base}/orders`),
    })
  ).id;
  return { collectionId: c.id, folderId: folder.id, ids };
}

const state = (page) =>
  page.evaluate(() => {
    const s = window.__qd.stores.tabs.getState();
    return {
      activeId: s.activeId,
      tabs: s.tabs.map((t) => ({
        id: t.id,
        kind: t.kind,
        name: t.name,
        preview: t.preview,
        itemId: t.itemId ?? null,
        collectionId: t.collectionId ?? null,
        parentId: t.parentId ?? null,
        loading: t.loading ?? false,
        url: t.draft?.url,
        params: t.draft?.params,
        pathVariables: t.draft?.pathVariables,
      })),
    };
  });

const activeTab = async (page) => {
  const s = await state(page);
  return s.tabs.find((t) => t.id === s.activeId);
};

/** Waits until `fn(state, arg)` holds for a snapshot of the tabs store (polled from here). */
async function until(page, fn, arg, what) {
  const deadline = Date.now() + 20_000;
  let snapshot = null;
  while (Date.now() < deadline) {
    snapshot = await page.evaluate(() => {
      const s = window.__qd.stores.tabs.getState();
      return JSON.parse(
        JSON.stringify({
          tabs: s.tabs,
          activeId: s.activeId,
          responses: s.responses,
        }),
      );
    });
    if (fn(snapshot, arg)) return snapshot;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; tabs: ${JSON.stringify(await state(page))}`);
}

/**
 * Polls the stored tabs through the back end until `ok(stored)` holds: the "tabs" list with each
 * tab's own stored value (its draft and saved request) merged in.
 */
async function storedTabs(server, ok, what) {
  const deadline = Date.now() + 15_000;
  let stored = null;
  while (Date.now() < deadline) {
    const text = await server.ipc('kv_get', { key: 'tabs' });
    if (text) {
      const list = JSON.parse(text);
      const tabs = [];
      for (const entry of list.tabs) {
        const value = JSON.parse((await server.ipc('kv_get', { key: `tab:${entry.id}` })) ?? '{}');
        tabs.push({ ...entry, ...value });
      }
      stored = { ...list, tabs };
      if (ok(stored)) return stored;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; stored: ${JSON.stringify(stored).slice(0, 400)}`);
}

/** The raw body of a tab's draft as the page holds it now. */
const draftBodyRaw = (page, id) =>
  page.evaluate(
    (tabId) => window.__qd.stores.tabs.getState().tabs.find((x) => x.id === tabId)?.draft.body.raw,
    id,
  );

const call = (page, name, ...args) =>
  page.evaluate(([n, a]) => window.__qd.tabs[n](...a), [name, args]);

/** Opens the app with the workspace the back end holds now. */
async function open(t) {
  const page = await t.openApp();
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
  );
  return page;
}

const urlField = (page) => page.locator('[aria-label="Request URL"]').first();

/** Puts the caret at the end of the URL field and types. */
async function typeIntoUrl(page, text) {
  const field = urlField(page);
  await field.click();
  await page.keyboard.press('End');
  await page.keyboard.type(text);
}

async function replaceUrl(page, text) {
  const field = urlField(page);
  await field.click();
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type(text);
}

// ---------------------------------------------------------------- journeys

test('tabs: single clicks leave one preview tab; an edited preview stays open', async (t) => {
  const rec = await startRecorder();
  try {
    const { ids } = await seed(t.server, rec.url);
    const page = await open(t);
    for (const name of ['List users', 'Get user', 'Find user']) {
      await call(page, 'openRequest', ids[name], true);
    }
    await until(page, (s) => s.tabs.length === 1 && !s.tabs[0].loading, null, 'one tab');
    let s = await state(page);
    checkEqual(
      s.tabs.map((x) => [x.name, x.preview]),
      [['Find user', true]],
      'tabs after three single clicks',
    );
    check((await page.locator('.tab.is-preview').count()) === 1, 'the preview tab is marked');

    // The second request edited before the third click stays, now permanent.
    await call(page, 'openRequest', ids['Get user'], true);
    await until(
      page,
      (s) => s.tabs.some((x) => x.name === 'Get user' && !x.loading),
      null,
      'Get user',
    );
    await typeIntoUrl(page, '/posts');
    await call(page, 'openRequest', ids['List users'], true);
    await until(
      page,
      (s) => s.tabs.length === 2 && s.tabs.every((x) => !x.loading),
      null,
      'two tabs',
    );
    s = await state(page);
    checkEqual(
      s.tabs.map((x) => [x.name, x.preview, x.url]),
      [
        ['Get user', false, `${rec.url}/users/1/posts`],
        ['List users', true, `${rec.url}/users`],
      ],
      'tabs after editing the second',
    );
    checkEqual(t.errors(page), [], 'page errors');
  } finally {
    await rec.close();
  }
});

test('tabs: the URL query and the Params rows follow each other', async (t) => {
  const page = await open(t);
  await page.locator('.tab-new').click();
  await until(page, (s) => s.tabs.length === 1, null, 'a new tab');
  await typeIntoUrl(page, 'http://127.0.0.1:9/items?a=1&b');
  let tab = await activeTab(page);
  checkEqual(
    tab.params.map((r) => [r.key, r.value, r.enabled]),
    [
      ['a', '1', true],
      ['b', '', true],
    ],
    'rows from the URL',
  );
  await page.getByRole('tab', { name: /^Params/ }).click();
  const panel = page.locator('.request-panels [role="tabpanel"]');
  await panel.getByRole('checkbox', { name: 'Enabled' }).first().uncheck();
  tab = await activeTab(page);
  checkEqual(tab.url, 'http://127.0.0.1:9/items?b', 'URL after disabling a');
  checkEqual(
    tab.params.map((r) => [r.key, r.enabled]),
    [
      ['a', false],
      ['b', true],
    ],
    'the disabled row stays in place',
  );
  // Typing in the URL again keeps the disabled row where it was.
  await typeIntoUrl(page, '&c=3');
  tab = await activeTab(page);
  checkEqual(
    tab.params.map((r) => [r.key, r.value, r.enabled]),
    [
      ['a', '1', false],
      ['b', '', true],
      ['c', '3', true],
    ],
    'rows after typing more',
  );
  checkEqual(t.errors(page), [], 'page errors');
});

test('tabs: renaming a path variable keeps the value of the other one', async (t) => {
  const page = await open(t);
  await page.locator('.tab-new').click();
  await typeIntoUrl(page, 'http://127.0.0.1:9/users/:id/posts/:postId');
  let tab = await activeTab(page);
  checkEqual(
    tab.pathVariables.map((r) => r.key),
    ['id', 'postId'],
    'path variables',
  );
  await page.getByRole('tab', { name: /^Params/ }).click();
  const pathTable = page.locator('.request-panels [role="tabpanel"]');
  // The second table is the path variables; its second row is postId.
  const values = pathTable.locator('[aria-label="Value"]');
  const count = await values.count();
  await values.nth(count - 1).click();
  await page.keyboard.type('42');
  tab = await activeTab(page);
  checkEqual(
    tab.pathVariables.map((r) => [r.key, r.value]),
    [
      ['id', ''],
      ['postId', '42'],
    ],
    'value set',
  );

  // Edit the name in place, as a user does: after ":id", two backspaces, then the new name.
  await urlField(page).click();
  await page.keyboard.press('End');
  for (let i = 0; i < '/posts/:postId'.length; i++) await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('userId');
  tab = await activeTab(page);
  checkEqual(
    tab.pathVariables.map((r) => [r.key, r.value]),
    [
      ['userId', ''],
      ['postId', '42'],
    ],
    'path variables after the rename',
  );
});

test('tabs: saving "Untitled request" asks for a name and a folder, then the tab is that request', async (t) => {
  const rec = await startRecorder();
  try {
    const { collectionId, folderId } = await seed(t.server, rec.url);
    const page = await open(t);
    await page.locator('.tab-new').click();
    await typeIntoUrl(page, `${rec.url}/new`);
    await page.getByRole('button', { name: 'Save to…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Save request' });
    await dialog.waitFor();
    const name = dialog.getByPlaceholder('Request name');
    checkEqual(await name.inputValue(), '', 'the name starts empty');
    check(
      await name.evaluate((el) => el === document.activeElement),
      'the name field has the focus',
    );
    check(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), 'Save waits for a name');
    await dialog.getByPlaceholder('Filter collections and folders').fill('use');
    checkEqual(await dialog.getByRole('option').allTextContents(), ['Users'], 'filtered places');
    await dialog.getByRole('option', { name: 'Users' }).click();
    await name.fill('Create user');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    const tab = await activeTab(page);
    checkEqual(
      [tab.name, tab.collectionId, tab.parentId, tab.itemId !== null],
      ['Create user', collectionId, folderId, true],
      'the tab after saving',
    );
    const ws = await t.server.ipc('load_workspace');
    const saved = ws.items.find((i) => i.id === tab.itemId);
    checkEqual(
      [saved?.name, saved?.parentId, saved?.url],
      ['Create user', folderId, `${rec.url}/new`],
      'stored request',
    );
    check(
      (await page.getByRole('button', { name: 'Save', exact: true }).count()) === 1,
      'the head now offers Save',
    );
  } finally {
    await rec.close();
  }
});

test('tabs: closing a changed tab: Cancel keeps it, Don’t save drops it', async (t) => {
  const rec = await startRecorder();
  try {
    const { ids } = await seed(t.server, rec.url);
    const page = await open(t);
    await call(page, 'openRequest', ids.Orders, false);
    await until(page, (s) => s.tabs.length === 1 && !s.tabs[0].loading, null, 'Orders open');
    await typeIntoUrl(page, '/42');
    await page.getByRole('button', { name: 'Close tab' }).click();
    const ask = page.getByRole('alertdialog');
    await ask.waitFor();
    checkEqual(
      (await ask.locator('.dialog-title, h2').first().textContent())?.trim(),
      'Save changes to “Orders”?',
      'question',
    );
    await ask.getByRole('button', { name: 'Cancel' }).click();
    await ask.waitFor({ state: 'detached' });
    let s = await state(page);
    checkEqual(s.tabs.length, 1, 'the tab stays after Cancel');
    checkEqual(s.activeId, s.tabs[0].id, 'and stays active');

    await page.getByRole('button', { name: 'Close tab' }).click();
    await ask.getByRole('button', { name: 'Don’t save' }).click();
    await until(page, (s) => s.tabs.length === 0, null, 'no tabs');
    const stored = await t.server.ipc('get_request', { id: ids.Orders });
    checkEqual(stored.data.url, `${rec.url}/orders`, 'nothing was written');
  } finally {
    await rec.close();
  }
});

test('tabs: deleting a folder closes its tabs but keeps a changed request as unsaved', async (t) => {
  const rec = await startRecorder();
  try {
    const { ids, folderId } = await seed(t.server, rec.url);
    const page = await open(t);
    await call(page, 'openRequest', ids['List users'], false);
    await call(page, 'openRequest', ids['Get user'], false);
    await call(page, 'openRequest', ids.Orders, false);
    await until(
      page,
      (s) => s.tabs.length === 3 && s.tabs.every((x) => !x.loading),
      null,
      'three tabs',
    );
    await page.locator('.tab', { hasText: 'Get user' }).click();
    await typeIntoUrl(page, '?changed=1');
    // What the sidebar does after deleting: the back end first, then the stores and the tabs.
    await page.evaluate(async (id) => {
      const qd = window.__qd;
      await qd.api().deleteNode('item', id);
      const ws = qd.stores.workspace.getState();
      const doomed = [
        id,
        ...Object.values(ws.items)
          .filter((i) => i.parentId === id)
          .map((i) => i.id),
      ];
      ws.removeItem(id);
      qd.tabs.removed(doomed);
    }, folderId);
    const s = await state(page);
    checkEqual(
      s.tabs.map((x) => [x.name, x.itemId === null, x.collectionId]),
      [
        ['Get user', true, null],
        ['Orders', false, s.tabs[1]?.collectionId],
      ],
      'tabs after the delete',
    );
    checkEqual(s.tabs[0].url, `${rec.url}/users/1?changed=1`, 'the draft survived');
    await page.locator('.tab', { hasText: 'Get user' }).click();
    await page.getByText('Not saved to a collection').waitFor();
  } finally {
    await rec.close();
  }
});

test('tabs: sending twice quickly shows only the second answer; the first is cancelled', async (t) => {
  const rec = await startRecorder();
  try {
    const page = await open(t);
    await page.locator('.tab-new').click();
    await typeIntoUrl(page, `${rec.url}/slow/2500`);
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await page.locator('.send-button.is-cancel').waitFor();
    const first = await until(
      page,
      (s) => s.responses[s.activeId]?.status === 'loading',
      null,
      'the first send',
    );
    const firstExec = first.responses[first.activeId].execId;
    // Enter in the URL field sends again while the first is still out.
    await urlField(page).click();
    await page.keyboard.press('Enter');
    const done = await until(
      page,
      (s, prev) =>
        s.responses[s.activeId]?.status === 'done' ||
        (s.responses[s.activeId]?.execId !== prev && s.responses[s.activeId]?.status !== 'loading'),
      firstExec,
      'an answer',
    );
    const r = done.responses[done.activeId];
    check(r.status === 'done', `the answer is a response, not ${JSON.stringify(r)}`);
    const tab = done.tabs.find((x) => x.id === done.activeId);
    check(r.meta.execId !== firstExec, 'the answer shown is not the first send');
    checkEqual(r.meta.execId, tab.lastExecId, 'the answer shown is the last send');
    // Both reached the server; the first was cut off, so only the second is in history.
    checkEqual(
      rec.seen.map((x) => x.url),
      ['/slow/2500', '/slow/2500'],
      'requests seen',
    );
    const history = await t.server.ipc('history_list', {
      limit: 10,
      before: null,
    });
    checkEqual(history.length, 1, 'history entries');
    checkEqual(history[0].id, r.meta.historyId, 'the history entry is the second send');
    await page.locator('.status-pill, [data-testid="response-status"]').first().waitFor();
  } finally {
    await rec.close();
  }
});

test('tabs: a restored tab of a deleted request comes back unsaved with its draft', async (t) => {
  const rec = await startRecorder();
  try {
    const { ids } = await seed(t.server, rec.url);
    let page = await open(t);
    await call(page, 'openRequest', ids.Orders, false);
    await until(page, (s) => s.tabs.length === 1 && !s.tabs[0].loading, null, 'Orders open');
    await typeIntoUrl(page, '?draft=1');
    // Written after a quiet moment.
    await storedTabs(
      t.server,
      (stored) => stored.tabs[0]?.draft?.url.endsWith('?draft=1'),
      'the draft stored',
    );
    await page.close();
    await t.server.ipc('delete_node', { kind: 'item', id: ids.Orders });
    page = await t.newPage();
    await open({ ...t, openApp: () => t.openApp(page) });
    const s = await state(page);
    checkEqual(
      s.tabs.map((x) => [x.name, x.itemId, x.collectionId, x.url]),
      [['Orders', null, null, `${rec.url}/orders?draft=1`]],
      'restored tab',
    );
    check(
      (await page.locator('.tab.is-dirty').count()) === 1,
      'the restored tab shows unsaved changes',
    );
  } finally {
    await rec.close();
  }
});

test('tabs: after a restart the same tabs, drafts and active tab are back', async (t) => {
  const rec = await startRecorder();
  try {
    const { ids } = await seed(t.server, rec.url);
    const page = await open(t);
    await call(page, 'openRequest', ids['List users'], false);
    await call(page, 'openRequest', ids.Orders, false);
    await until(
      page,
      (s) => s.tabs.length === 2 && s.tabs.every((x) => !x.loading),
      null,
      'two tabs',
    );
    await typeIntoUrl(page, '?v=2');
    await page.locator('.tab-new').click();
    await typeIntoUrl(page, `${rec.url}/unsaved`);
    await page.locator('.tab', { hasText: 'Orders' }).click();
    const before = await state(page);
    // Stored once it holds exactly what the page shows: every later write would hold it too.
    const shown = JSON.stringify(before.tabs.map((x) => [x.id, x.url]));
    await storedTabs(
      t.server,
      (stored) =>
        stored.activeId === before.activeId &&
        JSON.stringify(stored.tabs.map((x) => [x.id, x.draft?.url])) === shown,
      'the tabs stored',
    );
    const again = await reopenAfterRestart(t, page);
    const after = await state(again);
    checkEqual(
      after.tabs.map((x) => [x.id, x.name, x.itemId, x.url]),
      before.tabs.map((x) => [x.id, x.name, x.itemId, x.url]),
      'tabs after the restart',
    );
    checkEqual(after.activeId, before.activeId, 'active tab');
    check((await again.locator('.tab.is-dirty').count()) === 2, 'two tabs show changes');
    await again.locator('.request-head').waitFor();
  } finally {
    await rec.close();
  }
});

test('tabs: a large body comes up in its editor, and an edit of it survives a tab switch and a restart', async (t) => {
  const page = await open(t);
  // Large enough for the editor to come a turn after the panel, and for the stored value to be
  // written out in pieces.
  const raw = `[${'{"id":1,"name":"row ✓","tags":["a","b"]},'.repeat(12_000)}{"last":true}]`;
  const bigId = await call(page, 'newRequestTab', {
    name: 'Big body',
    data: {
      method: 'POST',
      url: 'http://127.0.0.1:9/big',
      body: { mode: 'raw', language: 'json', raw },
    },
  });
  await call(page, 'newRequestTab', { name: 'Small', data: { url: 'http://127.0.0.1:9/small' } });
  const bigTab = page.locator('.tab', { hasText: 'Big body' });
  await bigTab.click();
  await page.getByRole('tab', { name: /^Body/ }).click();
  const body = page.locator('.cm-content[aria-label="Body"]');
  await body.locator('.cm-line').first().waitFor();
  await body.click();
  await page.keyboard.press('ControlOrMeta+Home');
  await page.keyboard.type('XY');
  const draftRaw = () => draftBodyRaw(page, bigId);
  await page.waitForFunction(
    (id) =>
      window.__qd.stores.tabs
        .getState()
        .tabs.find((x) => x.id === id)
        .draft.body.raw.startsWith('XY['),
    bigId,
  );
  checkEqual(
    (await draftRaw()) === `XY${raw}`,
    true,
    'the draft holds the whole body with the edit',
  );

  await page.locator('.tab', { hasText: 'Small' }).click();
  await bigTab.click();
  await page.getByRole('tab', { name: /^Body/ }).click();
  await body.locator('.cm-line').first().waitFor();
  checkEqual(
    (await body.textContent()).startsWith('XY[{"id":1'),
    true,
    'the editor shows the edit',
  );

  // What is stored is the whole draft, the body written once.
  await storedTabs(
    t.server,
    (stored) => stored.tabs.some((x) => x.id === bigId && x.draft?.body?.raw === `XY${raw}`),
    'the edited body stored',
  );
  const again = await reopenAfterRestart(t, page);
  const back = await draftBodyRaw(again, bigId);
  checkEqual(back === `XY${raw}`, true, 'the body is back whole after a restart');
});

test('tabs: what was typed just before the browser tab closed is stored and back in the next one', async (t) => {
  const page = await open(t);
  const id = await call(page, 'newRequestTab', { data: { url: 'http://127.0.0.1:9/kept' } });
  await storedTabs(
    t.server,
    (stored) => stored.tabs.some((x) => x.id === id && x.draft?.url === 'http://127.0.0.1:9/kept'),
    'the new tab stored',
  );
  await typeIntoUrl(page, '?typed=1');
  await page.close();
  const stored = await storedTabs(
    t.server,
    (s) => s.tabs.some((x) => x.id === id && x.draft?.url === 'http://127.0.0.1:9/kept?typed=1'),
    'the typed URL stored after the close',
  );
  checkEqual(stored.activeId, id, 'the active tab stored');
  const again = await open({ ...t, openApp: async () => t.openApp(await t.newPage()) });
  checkEqual((await activeTab(again)).url, 'http://127.0.0.1:9/kept?typed=1', 'the draft shown');
});

test('tabs: a large body hidden and shown again keeps its undo history, and its edits reach its own tab', async (t) => {
  const page = await open(t);
  const rows = (name) =>
    `[${`{"id":1,"name":"${name}","tags":["a","b"]},`.repeat(12_000)}{"last":true}]`;
  const rawA = rows('first');
  const rawB = rows('second');
  const idA = await call(page, 'newRequestTab', {
    name: 'Body A',
    data: {
      method: 'POST',
      url: 'http://127.0.0.1:9/a',
      body: { mode: 'raw', language: 'json', raw: rawA },
    },
  });
  const idB = await call(page, 'newRequestTab', {
    name: 'Body B',
    data: {
      method: 'POST',
      url: 'http://127.0.0.1:9/b',
      body: { mode: 'raw', language: 'json', raw: rawB },
    },
  });
  const body = page.locator('.cm-content[aria-label="Body"]');
  const draftStarts = (id, start) =>
    page.waitForFunction(
      ([tabId, text]) =>
        window.__qd.stores.tabs
          .getState()
          .tabs.find((x) => x.id === tabId)
          .draft.body.raw.startsWith(text),
      [id, start],
    );
  const show = async (name, start) => {
    await page.locator('.tab', { hasText: name }).click();
    await page.waitForFunction(
      (text) =>
        document.querySelector('.cm-content[aria-label="Body"]')?.textContent.startsWith(text),
      start,
    );
  };
  // One input each, so each is one step of the undo history however slowly keys come.
  const typeAtStart = async (text) => {
    await body.click();
    await page.keyboard.press('ControlOrMeta+Home');
    await page.keyboard.insertText(text);
  };

  await show('Body A', '[{"id":1,"name":"first"');
  await typeAtStart('A1');
  await draftStarts(idA, 'A1[');
  await show('Body B', '[{"id":1,"name":"second"');

  // Back on A: its text, a new edit reported to A (not to B), then undo reaching the edit made
  // before it was hidden.
  await show('Body A', 'A1[{"id":1,"name":"first"');
  await typeAtStart('Q');
  await draftStarts(idA, 'QA1[');
  await page.keyboard.press('ControlOrMeta+z');
  await page.keyboard.press('ControlOrMeta+z');
  await page.waitForFunction(() =>
    document
      .querySelector('.cm-content[aria-label="Body"]')
      .textContent.startsWith('[{"id":1,"name":"first"'),
  );
  // Held-back edits of a large text are reported once typing pauses.
  await draftStarts(idA, '[{"id":1,"name":"first"');
  checkEqual((await draftBodyRaw(page, idA)) === rawA, true, 'undo brought A back to its text');
  checkEqual((await draftBodyRaw(page, idB)) === rawB, true, 'B never saw an edit');
});

test('tabs: a large body of one line shown again draws its line as tall as it is and scrolls to its last character', async (t) => {
  const page = await open(t);
  // One line of over 256 KiB, long enough that the editor draws a stretch of it at a time.
  const rows = (name) =>
    `[${`{"id":1,"name":"${name}","tags":["a","b"]},`.repeat(8_000)}{"last":"${name}"}]`;
  for (const name of ['first', 'second']) {
    await call(page, 'newRequestTab', {
      name: `Line ${name}`,
      data: {
        method: 'POST',
        url: `http://127.0.0.1:9/${name}`,
        body: { mode: 'raw', language: 'json', raw: rows(name) },
      },
    });
  }
  const shown = (name) =>
    page.waitForFunction((text) => {
      const content = document.querySelector('.cm-content[aria-label="Body"]');
      const box = content?.closest('.qd-code');
      return content?.textContent.startsWith(text) && box && box.style.opacity === '';
    }, `[{"id":1,"name":"${name}"`);
  await shown('second');
  // The second editor measured its text before it went; the first one built again starts from it.
  for (const name of ['first', 'second', 'first']) {
    await page.locator('.tab', { hasText: `Line ${name}` }).click();
    await shown(name);
  }
  const heights = await page.evaluate(() => {
    const line = document.querySelector('.cm-content[aria-label="Body"] .cm-line');
    const number = [...document.querySelectorAll('.panel-body .cm-lineNumbers .cm-gutterElement')]
      .filter((el) => el.textContent === '1')
      .pop();
    return {
      line: line.getBoundingClientRect().height,
      number: number?.getBoundingClientRect().height,
    };
  });
  check(heights.line > 0, `the line is drawn: ${heights.line}`);
  checkEqual(heights.number, heights.line, 'the line number as tall as its line');

  await page.evaluate(() => {
    const scroller = document.querySelector('.panel-body .cm-scroller');
    scroller.scrollLeft = scroller.scrollWidth;
  });
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.cm-content[aria-label="Body"] .cm-line')].some((line) =>
      line.textContent.endsWith('{"last":"first"}]'),
    ),
  );
  checkEqual(t.errors(page), [], 'console errors');
});
