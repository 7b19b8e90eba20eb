// Journeys through the import dialog: choosing a file (the serve face asks for its path), pasting
// text, a drop on the window, the report and its warnings, and files that are not imports at all.
// Every file is written here into a scratch folder; nothing is sent anywhere.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, checkEqual, test, waitUntil } from './harness.mjs';

const dialog = (page) => page.getByRole('dialog', { name: 'Import from Postman' });

function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'qd-e2e-import-'));
  return {
    dir,
    write(name, content) {
      const path = join(dir, name);
      writeFileSync(
        path,
        typeof content === 'string' || Buffer.isBuffer(content) ? content : JSON.stringify(content),
      );
      return path;
    },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

export function collectionDoc(name, requests, extra = {}) {
  return {
    info: {
      _postman_id: `id-${name}`,
      name,
      schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
    },
    item: [
      {
        name: 'Folder A',
        item: requests.map(([n, url]) => ({ name: n, request: { method: 'GET', url } })),
      },
    ],
    ...extra,
  };
}

export function environmentDoc(name, values) {
  return {
    name,
    values: Object.entries(values).map(([key, value]) => ({ key, value, enabled: true })),
    _postman_variable_scope: 'environment',
  };
}

async function openImport(page) {
  await page.evaluate(() => window.__qd.stores.ui.getState().set({ importOpen: true }));
  await dialog(page).waitFor();
}

/** "Choose files…" on the serve face: the page's own prompt asks for one path. */
async function choosePath(page, path) {
  await dialog(page).getByRole('button', { name: 'Choose files…' }).click();
  const field = page.getByLabel('Path');
  await field.fill(path);
  await field.press('Enter');
}

const tiles = (page) =>
  dialog(page)
    .locator('.import-tile')
    .evaluateAll((els) =>
      els.map(
        (el) =>
          `${el.querySelector('.import-tile-count').textContent} ${el.querySelector('.import-tile-label').textContent}`,
      ),
    );

const section = (page) => page.evaluate(() => window.__qd.stores.ui.getState().section);

test('import: one collection opens it and shows Collections; only an environment shows Environments', async (t) => {
  const files = scratch();
  try {
    const page = await t.openApp();
    const collection = files.write(
      'shop.postman_collection.json',
      collectionDoc('Shop API', [
        ['List users', 'http://127.0.0.1:9/users'],
        ['Get user', 'http://127.0.0.1:9/users/1'],
      ]),
    );
    await page.evaluate(() => window.__qd.stores.ui.getState().set({ section: 'history' }));
    await openImport(page);
    await choosePath(page, collection);
    await dialog(page).locator('.import-report').waitFor();
    checkEqual(
      await tiles(page),
      ['1 collection', '2 requests', '1 folder', '0 environments'],
      'tiles',
    );
    const row = dialog(page).locator('.import-row', { hasText: 'Shop API' });
    checkEqual(
      (await row.locator('.import-row-meta').textContent()).trim(),
      '2 requests · 1 folder · 0 variables · v2.1',
      'the collection line',
    );
    checkEqual(await section(page), 'collections', 'the section after a collection');
    // The collection is open in the tree: its folder row shows under it.
    const ws = await t.server.ipc('load_workspace');
    checkEqual(
      ws.collections.map((c) => c.name),
      ['Shop API'],
      'stored collections',
    );
    await page.locator('.tree-row', { hasText: 'Folder A' }).waitFor();
    check(
      await page.evaluate(
        (id) => window.__qd.stores.workspace.getState().expanded[id] === true,
        ws.collections[0].id,
      ),
      'the imported collection is expanded',
    );

    // Import more, then only an environment by pasting it.
    await dialog(page).getByRole('button', { name: 'Import more' }).click();
    await dialog(page).getByRole('button', { name: 'Paste JSON' }).click();
    const importPasted = dialog(page).getByRole('button', { name: 'Import the pasted JSON' });
    check(await importPasted.isDisabled(), 'the paste button waits for text');
    await dialog(page)
      .getByLabel('Paste JSON')
      .fill(JSON.stringify(environmentDoc('Staging', { host: 'a', token: 'b' })));
    await importPasted.click();
    await dialog(page).locator('.import-report').waitFor();
    checkEqual(
      await tiles(page),
      ['0 collections', '0 requests', '0 folders', '1 environment'],
      'tiles',
    );
    check(
      await dialog(page)
        .getByText('Check secret values: “current values” from Postman are not in exports.')
        .isVisible(),
      'the secrets reminder shows for variables',
    );
    checkEqual(await section(page), 'environments', 'the section after an environment alone');
    await dialog(page).getByRole('button', { name: 'Done' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    checkEqual(t.errors(page), [], 'page errors');
  } finally {
    files.remove();
  }
});

test('import: the warnings toggle counts listed and left-out warnings (3 + 120 = 123; 300 + 3 = 303)', async (t) => {
  const page = await t.openApp();
  // The back end lists at most 300 warnings: a collection with 303 elements that are not objects
  // gives 300 listed and 3 left out.
  await openImport(page);
  await dialog(page).getByRole('button', { name: 'Paste JSON' }).click();
  const doc = collectionDoc('Noisy', [['One', 'http://127.0.0.1:9/']]);
  doc.item.push(...Array.from({ length: 303 }, (_, i) => i));
  await dialog(page).getByLabel('Paste JSON').fill(JSON.stringify(doc));
  await dialog(page).getByRole('button', { name: 'Import the pasted JSON' }).click();
  const toggle = dialog(page).locator('.import-warnings-toggle');
  await toggle.waitFor();
  checkEqual(await toggle.textContent(), '303 warnings', 'real report toggle');
  checkEqual(await toggle.getAttribute('aria-expanded'), 'false', 'collapsed at first');
  await toggle.click();
  checkEqual(
    await dialog(page).locator('.import-warning-list .import-row').count(),
    300,
    'listed warnings',
  );
  checkEqual(
    (await dialog(page).locator('.import-warning-list .import-row').first().innerText()).split(
      '\n',
    ),
    ['Noisy', 'Skipped an element that is not an object'],
    'a warning shows its location and message',
  );

  // A report of 3 listed warnings and 120 left out, as the back end would send it.
  await page.route('**/ipc/import_text', (route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify({
        collections: [],
        environments: [],
        skipped: [],
        unsupported: [
          {
            feature: 'Pre-request scripts',
            count: 4,
            note: 'Kept with the request.',
            examples: ['A › B', 'A › C'],
          },
        ],
        warnings: [
          { source: 'a.json', location: 'Shop › One', message: 'first' },
          { source: 'a.json', location: '', message: 'second' },
          { source: 'a.json', location: 'Shop', message: 'third' },
        ],
        warningsTruncated: 120,
        documents: 1,
      }),
    }),
  );
  await dialog(page).getByRole('button', { name: 'Import more' }).click();
  await dialog(page).getByLabel('Paste JSON').fill('{"x": 1}');
  await dialog(page).getByRole('button', { name: 'Import the pasted JSON' }).click();
  await dialog(page).locator('.import-report').waitFor();
  checkEqual(await toggle.textContent(), '123 warnings', 'toggle of 3 + 120');
  await toggle.click();
  checkEqual(
    await dialog(page).locator('.import-warning-list .import-row-name').allTextContents(),
    ['Shop › One', 'a.json', 'Shop'],
    'a warning without a location shows its file',
  );
  const unsupported = dialog(page).locator('.import-section', {
    hasText: 'Kept, but not supported yet',
  });
  checkEqual(
    (await unsupported.locator('.import-row').innerText()).split('\n'),
    ['Pre-request scripts', '× 4', 'Kept with the request.', 'e.g. A › B; A › C'],
    'an unsupported feature line',
  );
  check(
    await dialog(page).getByText('Nothing was imported. See the skipped files below.').isVisible(),
    'an empty run says so',
  );
});

test('import: a bad file (not JSON, an unknown format, a damaged ZIP) gives the reason and stores nothing', async (t) => {
  const files = scratch();
  try {
    const page = await t.openApp();
    const cases = [
      [files.write('notes.txt', 'just some notes'), 'notes.txt', 'Not a JSON or ZIP file'],
      [
        files.write('hello.json', { hello: 1 }),
        'hello.json',
        'Not a Postman collection or environment',
      ],
      [
        files.write(
          'export.zip',
          Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), Buffer.alloc(64, 7)]),
        ),
        'export.zip',
        'Cannot open the ZIP archive: ',
      ],
      [files.write('broken.json', '{"info": '), 'broken.json', 'Broken JSON: '],
    ];
    await openImport(page);
    for (const [path, source, reason] of cases) {
      await choosePath(page, path);
      const skipped = dialog(page).locator('.import-section', { hasText: 'Skipped' });
      await skipped.waitFor();
      const [name, why] = (await skipped.locator('.import-row').innerText()).split('\n');
      checkEqual(name, source, 'skipped source');
      check(why.startsWith(reason), `reason for ${source}: ${why}`);
      check(
        await dialog(page)
          .getByText('Nothing was imported. See the skipped files below.')
          .isVisible(),
        `the nothing-imported warning for ${source}`,
      );
      checkEqual(
        await tiles(page),
        ['0 collections', '0 requests', '0 folders', '0 environments'],
        'tiles',
      );
      await dialog(page).getByRole('button', { name: 'Import more' }).click();
    }
    const ws = await t.server.ipc('load_workspace');
    checkEqual(
      [ws.collections.length, ws.environments.filter((e) => !e.isGlobal).length],
      [0, 0],
      'stored nothing',
    );
  } finally {
    files.remove();
  }
});

test('import: a failed run shows its error, cannot be closed while running, and Try again goes back', async (t) => {
  const page = await t.openApp();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/ipc/import_text', async (route) => {
    await held;
    await route.fulfill({
      status: 500,
      contentType: 'application/json',
      body: JSON.stringify('Database lock is poisoned'),
    });
  });
  await openImport(page);
  await dialog(page).getByRole('button', { name: 'Paste JSON' }).click();
  await dialog(page).getByLabel('Paste JSON').fill('{"info": {}}');
  await dialog(page).getByRole('button', { name: 'Import the pasted JSON' }).click();
  await dialog(page).getByText('Importing…').waitFor();
  check(
    !(await dialog(page).getByRole('button', { name: 'Close' }).isVisible()),
    'no close button while running',
  );
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  check(await dialog(page).isVisible(), 'Escape and a press outside leave a running import open');
  release();
  await dialog(page).getByText('The import failed: Database lock is poisoned').waitFor();
  await dialog(page).getByRole('button', { name: 'Try again' }).click();
  checkEqual(
    await dialog(page).getByLabel('Paste JSON').inputValue(),
    '{"info": {}}',
    'the pasted text is kept',
  );
  await page.keyboard.press('Escape');
  await dialog(page).waitFor({ state: 'detached' });
});

test('import: dropping files on the window opens the dialog and imports them at once', async (t) => {
  const files = scratch();
  try {
    const page = await t.openApp();
    const a = files.write('a.json', collectionDoc('Dropped A', [['One', 'http://127.0.0.1:9/a']]));
    const b = files.write('b.json', environmentDoc('Dropped env', { k: 'v' }));
    // The back end's drop events, as the desktop window sends them.
    await page.evaluate(
      (paths) => {
        const bridge = window.__QUENDERBY__;
        bridge._emit('file-drop', { type: 'over', paths });
      },
      [a, b],
    );
    await page.getByText('Drop to import into Quenderby').waitFor();
    await page.evaluate(
      (paths) => window.__QUENDERBY__._emit('file-drop', { type: 'drop', paths }),
      [a, b],
    );
    await dialog(page).locator('.import-report').waitFor();
    check(
      !(await page.getByText('Drop to import into Quenderby').isVisible()),
      'the drop overlay is gone',
    );
    checkEqual(
      await tiles(page),
      ['1 collection', '1 request', '1 folder', '1 environment'],
      'tiles',
    );
    const ws = await waitUntil(async () => {
      const w = await t.server.ipc('load_workspace');
      return w.collections.length === 1 && w;
    }, 'the dropped collection stored');
    checkEqual(ws.collections[0].name, 'Dropped A', 'stored name');
    checkEqual(
      await section(page),
      'collections',
      'a collection with an environment shows the collections',
    );
  } finally {
    files.remove();
  }
});

test('import: files dropped while an import runs are imported once it ends', async (t) => {
  const files = scratch();
  try {
    const page = await t.openApp();
    const first = files.write(
      'first.json',
      collectionDoc('First drop', [['One', 'http://127.0.0.1:9/a']]),
    );
    const second = files.write(
      'second.json',
      collectionDoc('Second drop', [['Two', 'http://127.0.0.1:9/b']]),
    );
    let release;
    const held = new Promise((resolve) => (release = resolve));
    let calls = 0;
    // The first run is held back until the second drop has arrived; both reach the back end.
    await page.route('**/ipc/import_paths', async (route) => {
      calls += 1;
      if (calls === 1) await held;
      await route.continue();
    });
    const drop = (paths) =>
      page.evaluate(
        (p) => window.__QUENDERBY__._emit('file-drop', { type: 'drop', paths: p }),
        paths,
      );
    await drop([first]);
    await dialog(page).getByText('Importing…').waitFor();
    await drop([second]);
    release();
    await waitUntil(async () => {
      const ws = await t.server.ipc('load_workspace');
      return ws.collections.length === 2;
    }, 'both drops imported');
    await dialog(page).locator('.import-row', { hasText: 'Second drop' }).waitFor();
    checkEqual(calls, 2, 'import runs');
    const names = (await t.server.ipc('load_workspace')).collections.map((c) => c.name).sort();
    checkEqual(names, ['First drop', 'Second drop'], 'stored collections');
  } finally {
    files.remove();
  }
});
