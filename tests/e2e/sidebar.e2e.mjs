import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, checkEqual, test } from './harness.mjs';
import { SCREENS_DIR, shoot } from './shoot.mjs';

// Journeys through the collection tree, its drag and drop, its menus, the palette and the
// welcome view. The workspace is built through the commands; nothing here sends a request.

const row = (page, name) =>
  page.locator('.tree-row', {
    has: page.locator(`.tree-name[title="${name}"]`),
  });

async function build(server, layout) {
  const ids = {};
  for (const [name, children] of Object.entries(layout)) {
    const c = await server.ipc('create_collection', { name, data: null });
    ids[name] = c.id;
    await buildItems(server, c.id, null, children, ids);
  }
  return ids;
}

// `children`: a list of request names (strings) and folders ({ name: [children] }).
async function buildItems(server, collectionId, parentId, children, ids) {
  for (const child of children) {
    if (typeof child === 'string') {
      const r = await server.ipc('create_request', {
        collectionId,
        parentId,
        name: child,
        data: { method: 'GET', url: `http://127.0.0.1:9/${child}` },
      });
      ids[child] = r.id;
    } else {
      for (const [name, inner] of Object.entries(child)) {
        const f = await server.ipc('create_folder', {
          collectionId,
          parentId,
          name,
        });
        ids[name] = f.id;
        await buildItems(server, collectionId, f.id, inner, ids);
      }
    }
  }
}

/** Children names under a parent (folder id, or null with a collection id), in order. */
async function childNames(server, collectionId, parentId) {
  const ws = await server.ipc('load_workspace');
  return ws.items
    .filter((i) => i.collectionId === collectionId && i.parentId === parentId)
    .sort((a, b) => a.sort - b.sort)
    .map((i) => i.name);
}

/** Starts dragging a row and moves the pointer to height `r` of another row; returns the marker. */
async function dragOver(page, from, to, r) {
  const a = await row(page, from).boundingBox();
  const b = await row(page, to).boundingBox();
  await page.mouse.move(a.x + 40, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 44, a.y + a.height / 2 + 6, { steps: 2 });
  await page.mouse.move(b.x + 60, b.y + b.height * r, { steps: 4 });
  // A synthetic drag delivers each position's dragover with the next move: nudge twice.
  await page.mouse.move(b.x + 62, b.y + b.height * r);
  await page.mouse.move(b.x + 64, b.y + b.height * r);
  return page.evaluate(() => {
    const el = document.querySelector('.drop-before, .drop-after, .drop-inside');
    if (!el) return null;
    const kind = [...el.classList].find((c) => c.startsWith('drop-'));
    return `${kind.slice(5)}:${el.querySelector('.tree-name')?.title}`;
  });
}

/** Polls a back-end condition until it holds (5 s at most). */
async function until(condition, what) {
  const end = Date.now() + 5000;
  while (!(await condition())) {
    check(Date.now() < end, `${what}: still not so after 5 s`);
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
}

async function openTree(t) {
  const page = await t.openApp();
  await page.waitForSelector('.tree-row');
  return page;
}

async function expand(page, name) {
  const r = row(page, name);
  if ((await r.getAttribute('aria-expanded')) !== 'true') await r.click();
  await page.waitForFunction(
    (n) =>
      document
        .querySelector(`.tree-row:has(.tree-name[title="${n}"])`)
        ?.getAttribute('aria-expanded') === 'true',
    name,
  );
}

test('sidebar: a folder dragged onto its own subfolder shows no marker and stays', async (t) => {
  const ids = await build(t.server, {
    Shop: [{ Outer: [{ Inner: ['deep'] }] }, 'top'],
  });
  const page = await openTree(t);
  await expand(page, 'Shop');
  await expand(page, 'Outer');
  await expand(page, 'Inner');
  checkEqual(await dragOver(page, 'Outer', 'Inner', 0.5), null, 'marker over its own subfolder');
  checkEqual(await dragOver(page, 'Outer', 'deep', 0.2), null, 'marker over a request inside it');
  await page.mouse.up();
  checkEqual(await childNames(t.server, ids.Shop, null), ['Outer', 'top'], 'top level');
  checkEqual(await childNames(t.server, ids.Shop, ids.Outer), ['Inner'], 'inside Outer');
  // A legitimate target still gets its marker: the rule is about the subtree only.
  checkEqual(await dragOver(page, 'Inner', 'top', 0.8), 'after:top', 'marker after a request');
  await page.mouse.up();
  await page.waitForFunction(
    () => !document.querySelector('.drop-before, .drop-after, .drop-inside'),
  );
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: a request dropped on the lower quarter lands after a closed folder, inside an open one', async (t) => {
  const ids = await build(t.server, {
    Shop: [{ Alpha: ['a1'] }, { Beta: [] }, 'mover'],
  });
  const page = await openTree(t);
  await expand(page, 'Shop');

  checkEqual(
    await dragOver(page, 'mover', 'Alpha', 0.85),
    'after:Alpha',
    'closed folder, lower quarter',
  );
  await page.mouse.up();
  await until(
    async () => (await childNames(t.server, ids.Shop, null)).join() === 'Alpha,mover,Beta',
    'top level after the first drop',
  );

  await expand(page, 'Alpha');
  checkEqual(
    await dragOver(page, 'mover', 'Alpha', 0.85),
    'inside:Alpha',
    'open folder, lower quarter',
  );
  await page.mouse.up();
  await until(
    async () => (await childNames(t.server, ids.Shop, ids.Alpha)).join() === 'a1,mover',
    'Alpha after the second drop',
  );
  // The tree shows it there: last inside Alpha, one level deeper.
  await page.waitForFunction(() => {
    const rows = [...document.querySelectorAll('.tree-row')].map(
      (r) => r.querySelector('.tree-name')?.title,
    );
    return rows.join() === 'Shop,Alpha,a1,mover,Beta';
  });
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: a collection dragged onto a folder shows no marker; onto a collection it reorders', async (t) => {
  await build(t.server, { First: [{ Folder: [] }], Second: [] });
  const page = await openTree(t);
  await expand(page, 'First');
  checkEqual(await dragOver(page, 'Second', 'Folder', 0.5), null, 'collection over a folder');
  checkEqual(
    await dragOver(page, 'Second', 'First', 0.2),
    'before:First',
    'collection over a collection',
  );
  await page.mouse.up();
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll('.tree-row-collection .tree-name')]
        .map((n) => n.title)
        .join() === 'Second,First',
  );
  const ws = await t.server.ipc('load_workspace');
  checkEqual(
    ws.collections.sort((a, b) => a.sort - b.sort).map((c) => c.name),
    ['Second', 'First'],
    'stored order',
  );
});

test('sidebar: deleting a collection with 12 items asks with "12 items"', async (t) => {
  await build(t.server, {
    Big: [{ One: ['a', 'b', 'c'] }, { Two: [{ Three: ['d', 'e'] }] }, 'f', 'g', 'h', 'i'],
  });
  const page = await openTree(t);
  await row(page, 'Big').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  const dialog = page.getByRole('alertdialog');
  await dialog.getByText('Delete collection “Big”?').waitFor();
  await dialog.getByText('It contains 12 items. This cannot be undone.').waitFor();
  await dialog.getByRole('button', { name: 'Delete' }).click();
  await page.getByText('No collections yet').waitFor();
  checkEqual((await t.server.ipc('load_workspace')).collections, [], 'collections left');
});

test('sidebar: exporting "a/b: c?" proposes "a b c.collection.json" and the file imports back', async (t) => {
  await build(t.server, { 'a/b: c?': [{ Folder: ['inner'] }, 'outer'] });
  const dir = mkdtempSync(join(tmpdir(), 'qd-export-'));
  try {
    const target = join(dir, 'exported.json');
    const page = await openTree(t);
    await row(page, 'a/b: c?').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Export…' }).click();
    // A browser has no native save dialog: the page asks for the path, proposing the file name.
    const dialog = page.getByRole('dialog', { name: 'Export collection' });
    const field = dialog.getByRole('textbox', { name: 'Path' });
    checkEqual(await field.inputValue(), 'a b c.collection.json', 'proposed file name');
    await field.fill(target);
    await dialog.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Exported “a/b: c?”').waitFor();
    check(existsSync(target), 'the export file exists');
    JSON.parse(readFileSync(target, 'utf8'));
    const report = await t.server.ipc('import_paths', { paths: [target] });
    check(report && typeof report === 'object', 'import report');
    const ws = await t.server.ipc('load_workspace');
    const copies = ws.collections.filter((c) => c.name === 'a/b: c?');
    checkEqual(copies.length, 2, 'collections named a/b: c? after importing the export back');
    const names = (id) =>
      ws.items
        .filter((i) => i.collectionId === id)
        .map((i) => i.name)
        .sort();
    checkEqual(names(copies[1].id), names(copies[0].id), 'items of the imported copy');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('sidebar: the palette finds "Get user" for "usr get" and lists commands after ">"', async (t) => {
  await build(t.server, {
    Users: [{ Admin: ['Get user', 'Delete user'] }, 'List orders'],
  });
  const page = await openTree(t);
  await page.getByRole('button', { name: /Search requests/ }).click();
  const input = page.getByRole('combobox', { name: 'Search' });
  await input.fill('usr get');
  const first = page.locator('.palette-row').first();
  await first.locator('.palette-row-title').getByText('Get user').waitFor();
  checkEqual(await page.locator('.palette-heading').first().textContent(), 'Requests', 'heading');
  checkEqual(await first.locator('.palette-row-path').textContent(), 'Users › Admin', 'path line');

  await input.fill('>');
  await page.waitForFunction(() => document.querySelectorAll('.palette-row').length === 9);
  const titles = await page.locator('.palette-row .palette-row-title').allTextContents();
  checkEqual(
    titles,
    [
      'New request',
      'New collection',
      'Import from Postman',
      'Open settings',
      'Manage cookies…',
      await page.evaluate(() =>
        document.documentElement.dataset.theme === 'dark'
          ? 'Switch to light theme'
          : 'Switch to dark theme',
      ),
      'Create the sample collection',
      'Check for updates',
      'Use no environment',
    ],
    'every command',
  );
  await page.emulateMedia({ colorScheme: 'light' });
  await input.fill('> dark');
  await page.waitForFunction(() => document.querySelectorAll('.palette-row').length === 1);
  checkEqual(
    await page.locator('.palette-row .palette-row-title').allTextContents(),
    ['Switch to dark theme'],
    '"> dark"',
  );
  await input.press('Enter');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  check(!(await page.locator('.palette').count()), 'the palette closed');

  // Opening a request from the palette reveals and selects it in the tree.
  await page.getByRole('button', { name: /Search requests/ }).click();
  await page.getByRole('combobox', { name: 'Search' }).fill('delete user');
  await page.getByRole('combobox', { name: 'Search' }).press('Enter');
  await page.waitForFunction(
    () => document.querySelector('.tree-row.is-selected .tree-name')?.title === 'Delete user',
  );
  await page.getByRole('button', { name: /Search requests/ }).click();
  await page.getByRole('combobox', { name: 'Search' }).waitFor();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.palette'));
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: the palette finds requests as they are after a rename, a delete and an add', async (t) => {
  await build(t.server, { Shop: ['Login', 'Logout', 'Orders'] });
  const page = await openTree(t);
  await expand(page, 'Shop');
  // The request titles the palette lists for a query, once they are the ones expected.
  const finds = async (query, expected) => {
    await page.getByRole('button', { name: /Search requests/ }).click();
    await page.getByRole('combobox', { name: 'Search' }).fill(query);
    const shown = () =>
      [...document.querySelectorAll('.palette-row:not(.palette-row-command)')].map(
        (r) => r.querySelector('.palette-row-title').textContent,
      );
    // Waits for the list expected, then compares whatever is shown.
    await page
      .waitForFunction(
        (want) =>
          JSON.stringify(
            [...document.querySelectorAll('.palette-row:not(.palette-row-command)')].map(
              (r) => r.querySelector('.palette-row-title').textContent,
            ),
          ) === want,
        JSON.stringify(expected),
        { timeout: 5000 },
      )
      .catch(() => {});
    checkEqual(await page.evaluate(shown), expected, `requests found for "${query}"`);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.palette'));
  };
  await finds('log', ['Login', 'Logout']);

  await row(page, 'Login').click();
  await page.keyboard.press('F2');
  await page.locator('.tree-rename').fill('Sign in');
  await page.keyboard.press('Enter');
  await row(page, 'Sign in').waitFor();
  // Its URL still says "Login": found by that too, under its new name.
  await finds('log', ['Logout', 'Sign in']);
  await finds('sign', ['Sign in']);

  await row(page, 'Logout').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
  await row(page, 'Logout').waitFor({ state: 'detached' });
  await finds('logout', []);

  const shop = row(page, 'Shop');
  await shop.hover();
  await shop.getByRole('button', { name: 'Add request' }).click();
  await row(page, 'New request').waitFor();
  await finds('new req', ['New request']);
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: F2 renames inline, Escape restores, Enter commits', async (t) => {
  const ids = await build(t.server, { Shop: ['Login'] });
  const page = await openTree(t);
  await expand(page, 'Shop');
  await row(page, 'Login').click();
  await page.keyboard.press('F2');
  const field = page.locator('.tree-rename');
  await field.waitFor();
  checkEqual(
    await field.evaluate((el) => [el.value, el.selectionStart, el.selectionEnd]),
    ['Login', 0, 5],
    'the name is selected',
  );
  await page.keyboard.type('Sign in');
  await page.keyboard.press('Escape');
  await field.waitFor({ state: 'detached' });
  await row(page, 'Login').waitFor();
  checkEqual(
    (await t.server.ipc('get_request', { id: ids.Login })).name,
    'Login',
    'name after Escape',
  );

  // The tree has the keyboard again: F2 once more, then Enter commits.
  await page.keyboard.press('F2');
  await field.waitFor();
  await page.keyboard.type('  Sign in  ');
  await page.keyboard.press('Enter');
  await row(page, 'Sign in').waitFor();
  await until(
    async () => (await t.server.ipc('get_request', { id: ids.Login })).name === 'Sign in',
    'stored name',
  );
  checkEqual(t.errors(page), [], 'console errors');
});

test("sidebar: the menu key on the focused tree opens the selected row's menu under it", async (t) => {
  await build(t.server, { Shop: [{ Orders: ['List orders'] }, 'Health'] });
  const page = await openTree(t);
  await expand(page, 'Shop');
  for (const [key, name] of [
    ['ContextMenu', 'Health'],
    ['Shift+F10', 'Orders'],
  ]) {
    await row(page, name).click();
    await page.mouse.move(5, 5);
    await page.keyboard.press(key);
    const rename = page.getByRole('menuitem', { name: 'Rename' });
    await rename.waitFor();
    const [menu, at] = await Promise.all([
      page.locator('[role="menu"]').boundingBox(),
      row(page, name).boundingBox(),
    ]);
    check(
      // A menu keeps 8 px from the window's left edge.
      Math.abs(menu.x - Math.max(at.x, 8)) <= 1 && menu.y >= at.y + at.height,
      `${key}: menu at ${JSON.stringify(menu)}, row at ${JSON.stringify(at)}`,
    );
    await page.keyboard.press('Escape');
    await rename.waitFor({ state: 'detached' });
  }
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: the row under the pointer and the selected row carry "Add request" and "More"', async (t) => {
  const ids = await build(t.server, { Shop: [{ Orders: ['List orders'] }, 'Health'] });
  const page = await openTree(t);
  await expand(page, 'Shop'); // selects Shop
  const carriers = () =>
    page.$$eval('.tree-row', (rows) =>
      rows
        .filter((r) => r.querySelector('.tree-actions'))
        .map((r) => r.querySelector('.tree-name').title)
        .sort(),
    );
  await page.mouse.move(5, 5);
  checkEqual(await carriers(), ['Shop'], 'rows with buttons, pointer away');

  const orders = row(page, 'Orders');
  await orders.hover();
  await orders.getByRole('button', { name: 'Add request' }).waitFor();
  await orders.getByRole('button', { name: 'More' }).waitFor();
  const health = row(page, 'Health');
  await health.hover();
  await health.getByRole('button', { name: 'More' }).waitFor();
  checkEqual(await health.getByRole('button', { name: 'Add request' }).count(), 0, 'a request');
  checkEqual(await carriers(), ['Health', 'Shop'], 'rows with buttons, pointer on Health');

  await health.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Rename' }).waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('menuitem', { name: 'Rename' }).waitFor({ state: 'detached' });

  await orders.hover();
  await orders.getByRole('button', { name: 'Add request' }).click();
  await until(
    async () => (await childNames(t.server, ids.Shop, ids.Orders)).length === 2,
    'a second request in Orders',
  );
  checkEqual(t.errors(page), [], 'console errors');
});

test('sidebar: the sample button disappears once a collection is named as the sample', async (t) => {
  const ids = await build(t.server, { Mine: [] });
  const page = await t.openApp();
  const sample = page.getByRole('button', {
    name: 'Add the sample collection',
  });
  await sample.waitFor();
  // Renamed by the user to exactly the sample's name: the offer goes.
  await row(page, 'Mine').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Rename' }).click();
  await page.locator('.tree-rename').fill('Quenderby Samples');
  await page.keyboard.press('Enter');
  await sample.waitFor({ state: 'detached' });
  checkEqual(
    (await t.server.ipc('load_workspace')).collections.map((c) => [c.id, c.name]),
    [[ids.Mine, 'Quenderby Samples']],
    'stored collections',
  );
  check(
    !(await page.getByRole('button', { name: 'Try the sample collection' }).count()),
    'no other sample button',
  );
});

test('sidebar: with no collection the welcome view offers to try the sample', async (t) => {
  const page = await t.openApp();
  await page.getByText('No collections yet').waitFor();
  await page.getByRole('button', { name: 'Try the sample collection' }).waitFor();
  checkEqual(
    await page.getByTestId('sidebar-counts').textContent(),
    '0 collections · 0 requests',
    'counts',
  );
});

test('sidebar: screenshots of the tree, a row menu, a drag and the palette', async (t) => {
  const ids = await build(t.server, {
    'Shop API': [
      { Catalogue: ['List products', 'Get product', 'Search products'] },
      { Orders: ['Create order', 'Cancel order'] },
      'Health',
    ],
    'Users service': ['List users', { Admin: ['Reset password'] }],
  });
  await t.server.ipc('kv_set', {
    key: 'ui',
    value: JSON.stringify({ expanded: { [ids['Shop API']]: true, [ids.Catalogue]: true } }),
  });
  const page = await t.newPage({ viewport: { width: 1200, height: 720 } });
  await t.openApp(page);
  await page.waitForSelector('.tree-row');
  await row(page, 'Get product').click();
  await shoot(page, 'sidebar-tree');

  // A menu keeps the texts it was opened with: each look opens it afresh.
  await shoot(page, 'sidebar-menu', {
    prepare: async (p) => {
      if (await p.getByRole('menu').count()) {
        await p.keyboard.press('Escape');
        await p.getByRole('menu').waitFor({ state: 'detached' });
      }
      await row(p, 'Catalogue').click({ button: 'right' });
      await p.getByRole('menuitem').first().waitFor();
    },
  });
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: /Search requests/ }).click();
  await page.getByRole('combobox', { name: 'Search' }).fill('prod');
  await page.locator('.palette-row').first().waitFor();
  // A change of look draws the palette afresh and empty: each look types the query again.
  await shoot(page, 'sidebar-palette', {
    prepare: async (p) => {
      await p.getByRole('combobox').fill('prod');
      await p.locator('.palette-row', { hasText: 'List products' }).waitFor();
    },
  });
  await page.keyboard.press('Escape');

  // A drag lives in the tree's own state, which a change of language rebuilds: each look gets
  // a drag of its own.
  for (const theme of ['light', 'dark']) {
    for (const language of ['en', 'ru']) {
      await page.evaluate(
        ([theme, language]) => window.__qd.stores.settings.setState({ theme, language }),
        [theme, language],
      );
      await page.waitForFunction(
        ([theme, language]) =>
          document.documentElement.dataset.theme === theme &&
          document.documentElement.lang === language,
        [theme, language],
      );
      checkEqual(await dragOver(page, 'Health', 'Orders', 0.5), 'inside:Orders', 'drag marker');
      await page.screenshot({ path: join(SCREENS_DIR, `sidebar-drag-${theme}-${language}.png`) });
      await page.mouse.move(5, 5);
      await page.mouse.up();
      await page.waitForFunction(() => !document.querySelector('.drop-inside'));
    }
  }
  checkEqual(t.errors(page), [], 'console errors');
});
