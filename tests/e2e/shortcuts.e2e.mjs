// Keyboard shortcuts and the tab bar: the page's key handler with the palette and dialogs open,
// tab switching by keys, the tab menu's closing modes, the tab gestures and reordering. Nothing
// here sends a request.
import { check, checkEqual, test, waitUntil } from './harness.mjs';

/** A collection "Shop" with four saved requests A to D. */
async function seed(server) {
  const c = await server.ipc('create_collection', { name: 'Shop', data: null });
  const ids = {};
  for (const name of ['A', 'B', 'C', 'D']) {
    ids[name] = (
      await server.ipc('create_request', {
        collectionId: c.id,
        parentId: null,
        name,
        data: { method: 'GET', url: `http://127.0.0.1:9/${name.toLowerCase()}` },
      })
    ).id;
  }
  return { collectionId: c.id, ids };
}

async function open(t, page = t.page) {
  await t.openApp(page);
  await page.waitForFunction(() => window.__qd?.stores.tabs.getState().restored);
  return page;
}

const tabs = (page) =>
  page.evaluate(() => {
    const s = window.__qd.stores.tabs.getState();
    return {
      names: s.tabs.map((x) => x.name),
      active: s.tabs.find((x) => x.id === s.activeId)?.name ?? null,
    };
  });

/** Opens saved requests as permanent tabs, in order, and waits until they are loaded. */
async function openTabs(page, ids) {
  for (const id of ids) {
    await page.evaluate((itemId) => window.__qd.tabs.openRequest(itemId, false), id);
  }
  await waitUntil(
    () =>
      page.evaluate((n) => {
        const s = window.__qd.stores.tabs.getState();
        return s.tabs.length === n && s.tabs.every((x) => !x.loading);
      }, ids.length),
    'the tabs to load',
  );
}

const tabNamed = (page, name) => page.locator('.tab', { hasText: new RegExp(`^\\S*${name}$`) });

test('shortcuts: with the palette open Ctrl+T does nothing and Ctrl+K closes it', async (t) => {
  const page = await open(t);
  const palette = page.locator('.palette');
  await page.keyboard.press('Control+K');
  await palette.waitFor();
  await page.keyboard.press('Control+T');
  checkEqual((await tabs(page)).names, [], 'tabs after Ctrl+T in the palette');
  check(await palette.isVisible(), 'the palette stays open after Ctrl+T');
  await page.keyboard.press('Control+K');
  await palette.waitFor({ state: 'detached' });
  // Without the palette the same key opens a request tab.
  await page.keyboard.press('Control+T');
  await waitUntil(async () => (await tabs(page)).names.length === 1, 'a new request tab');
  await page.keyboard.press('Control+P');
  await palette.waitFor();
  await page.keyboard.press('Escape');
  await palette.waitFor({ state: 'detached' });
  checkEqual(t.errors(page), [], 'page errors');
});

test('shortcuts: Ctrl+K over the settings dialog shows the palette on top of it', async (t) => {
  const page = await open(t);
  await page.keyboard.press('Control+Comma');
  await page.getByRole('dialog', { name: 'Settings' }).waitFor();
  await page.keyboard.press('Control+K');
  const input = page.getByRole('combobox', { name: 'Search' });
  await input.waitFor();
  // What the user sees at the field's centre is the field itself, not the dialog under it.
  const onTop = await input.evaluate((el) => {
    const box = el.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return hit === el || el.contains(hit);
  });
  check(onTop, "the palette's field is drawn above the settings dialog");
  checkEqual(t.errors(page), [], 'page errors');
});

test('shortcuts: Ctrl+digit goes to a tab, Ctrl+9 to the last; Ctrl+5 with three tabs does nothing', async (t) => {
  const { ids } = await seed(t.server);
  const page = await open(t);
  await openTabs(page, [ids.A, ids.B, ids.C]);
  await tabNamed(page, 'A').click();
  // A listener after the page's own one tells whether a key was let through.
  await page.evaluate(() => {
    window.__keys = [];
    document.addEventListener('keydown', (e) => {
      if (e.ctrlKey && e.code.startsWith('Digit')) window.__keys.push([e.code, e.defaultPrevented]);
    });
  });
  const seen = [];
  for (const key of ['Control+9', 'Control+2', 'Control+5', 'Control+1']) {
    await page.keyboard.press(key);
    seen.push((await tabs(page)).active);
  }
  checkEqual(seen, ['C', 'B', 'B', 'A'], 'active tab after Ctrl+9, Ctrl+2, Ctrl+5, Ctrl+1');
  checkEqual(
    await page.evaluate(() => window.__keys),
    [
      ['Digit9', true],
      ['Digit2', true],
      ['Digit5', false],
      ['Digit1', true],
    ],
    "keys seen after the page's handler, with their default prevented",
  );
});

test('shortcuts: Ctrl+Tab on the last tab activates the first; Ctrl+Shift+Tab goes back', async (t) => {
  const { ids } = await seed(t.server);
  const page = await open(t);
  await openTabs(page, [ids.A, ids.B, ids.C]);
  await tabNamed(page, 'C').click();
  await page.keyboard.press('Control+Tab');
  checkEqual((await tabs(page)).active, 'A', 'after Ctrl+Tab on the last tab');
  await page.keyboard.press('Control+Shift+Tab');
  checkEqual((await tabs(page)).active, 'C', 'after Ctrl+Shift+Tab on the first tab');
  await page.keyboard.press('Control+Shift+BracketLeft');
  checkEqual((await tabs(page)).active, 'B', 'after Ctrl+Shift+[');
  await page.keyboard.press('Control+Shift+BracketRight');
  checkEqual((await tabs(page)).active, 'C', 'after Ctrl+Shift+]');
  // The active tab is the highlighted one.
  await page.locator('.tab.is-active[aria-selected="true"]', { hasText: 'C' }).waitFor();
});

test('shortcuts: Ctrl+Shift+C copies a request tab as cURL and does nothing in a collection tab', async (t) => {
  const { ids, collectionId } = await seed(t.server);
  const page = await open(t);
  await page.evaluate(() => {
    window.__copied = [];
    const record = (text) => {
      window.__copied.push(text);
      return Promise.resolve();
    };
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: record } });
  });
  await page.evaluate((id) => window.__qd.tabs.openCollection(id), collectionId);
  await page.locator('.tab.is-active', { hasText: 'Shop' }).waitFor();
  await page.keyboard.press('Control+Shift+C');
  // The copy starts within the key's handling, so the list is final when the press returns.
  checkEqual(await page.evaluate(() => window.__copied), [], 'copied in the collection tab');
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), ids.A);
  await page.locator('.tab.is-active', { hasText: /A$/ }).waitFor();
  await page.locator('.request-head').waitFor();
  await page.keyboard.press('Control+Shift+C');
  const copied = await page.evaluate(() => window.__copied);
  checkEqual(copied.length, 1, 'copies in the request tab');
  check(
    copied[0].startsWith('curl ') && copied[0].includes('127.0.0.1:9/a'),
    `copied ${copied[0]}`,
  );
});

test('tab bar: "Close tabs to the right" stops at a Cancel and leaves the rest open', async (t) => {
  const { ids } = await seed(t.server);
  const page = await open(t);
  await openTabs(page, [ids.A, ids.B, ids.C, ids.D]);
  // C gets unsaved changes: its close button shows the dot.
  await tabNamed(page, 'C').click();
  await page.locator('[aria-label="Request URL"]').first().click();
  await page.keyboard.press('End');
  await page.keyboard.type('?x=1');
  await page.locator('.tab.is-dirty', { hasText: /C$/ }).waitFor();
  await tabNamed(page, 'A').click({ button: 'right' });
  const menu = page.getByRole('menu');
  checkEqual(
    await menu.locator('.menu-label').allInnerTexts(),
    ['Close', 'Close others', 'Close tabs to the right', 'Close saved tabs', 'Close all'],
    'the tab menu',
  );
  await menu.getByRole('menuitem', { name: 'Close tabs to the right' }).click();
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  checkEqual((await tabs(page)).names, ['A', 'C', 'D'], 'tabs while asking');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached' });
  checkEqual((await tabs(page)).names, ['A', 'C', 'D'], 'tabs after Cancel');

  // "Close saved tabs" closes every unchanged tab and keeps the changed one without asking.
  await tabNamed(page, 'D').click({ button: 'right' });
  await menu.getByRole('menuitem', { name: 'Close saved tabs' }).click();
  await waitUntil(async () => (await tabs(page)).names.join() === 'C', 'only the changed tab left');
  check((await page.getByRole('alertdialog').count()) === 0, 'no question for saved tabs');
});

test('tab bar: preview italics, double click, middle click and the close button', async (t) => {
  const { ids } = await seed(t.server);
  const page = await open(t);
  await openTabs(page, [ids.A, ids.B]);
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, true), ids.C);
  const preview = tabNamed(page, 'C');
  await preview.waitFor();
  checkEqual(
    await preview.locator('.tab-name').evaluate((el) => getComputedStyle(el).fontStyle),
    'italic',
    "a preview tab's name",
  );
  checkEqual(await preview.getAttribute('title'), 'C', "the tab's tooltip");
  await preview.dblclick();
  await waitUntil(
    () => page.evaluate(() => !window.__qd.stores.tabs.getState().tabs.some((x) => x.preview)),
    'the preview tab to become permanent',
  );
  checkEqual(
    await preview.locator('.tab-name').evaluate((el) => getComputedStyle(el).fontStyle),
    'normal',
    "a permanent tab's name",
  );

  // Pressing a close button closes its tab without activating it first.
  checkEqual((await tabs(page)).active, 'C', 'active before closing A');
  await tabNamed(page, 'A').hover();
  await tabNamed(page, 'A').getByRole('button', { name: 'Close tab' }).click();
  await waitUntil(async () => (await tabs(page)).names.join() === 'B,C', 'A closed');
  checkEqual((await tabs(page)).active, 'C', 'active after closing A');

  await tabNamed(page, 'B').click({ button: 'middle' });
  await waitUntil(
    async () => (await tabs(page)).names.join() === 'C',
    'B closed by the middle button',
  );
  checkEqual(t.errors(page), [], 'page errors');
});

test('tab bar: dragging the third tab before the first reorders them, and the order survives a restart', async (t) => {
  const { ids } = await seed(t.server);
  const page = await open(t);
  await openTabs(page, [ids.A, ids.B, ids.C]);
  await tabNamed(page, 'C').dragTo(tabNamed(page, 'A'));
  await waitUntil(async () => (await tabs(page)).names.join() === 'C,A,B', 'the new order');
  checkEqual(
    await page.locator('.tab .tab-name').allInnerTexts(),
    ['C', 'A', 'B'],
    'the tabs shown',
  );
  await waitUntil(async () => {
    const stored = JSON.parse((await t.server.ipc('kv_get', { key: 'tabs' })) ?? 'null');
    return stored?.tabs.map((x) => x.name).join() === 'C,A,B';
  }, 'the order to be stored');
  await page.close();
  await t.restart();
  const again = await open(t, await t.newPage());
  await again.locator('.tab').first().waitFor();
  checkEqual(
    await again.locator('.tab .tab-name').allInnerTexts(),
    ['C', 'A', 'B'],
    'the tabs after a restart',
  );
});

test('tab bar: the wheel scrolls the strip sideways; the active tab is scrolled into view', async (t) => {
  const page = await open(t);
  await page.setViewportSize({ width: 960, height: 700 });
  for (let i = 0; i < 12; i++) await page.keyboard.press('Control+T');
  await waitUntil(async () => (await tabs(page)).names.length === 12, 'twelve tabs');
  const strip = page.locator('.tab-strip');
  const scroll = () => strip.evaluate((el) => [el.scrollLeft, el.scrollWidth - el.clientWidth]);
  const [, room] = await scroll();
  check(room > 0, 'the strip overflows');
  // The last tab is active and in view: the strip sits at its right end.
  await waitUntil(async () => (await scroll())[0] === room, 'scrolled to the active last tab');
  await page.keyboard.press('Control+1');
  await waitUntil(async () => (await scroll())[0] === 0, 'scrolled to the first tab');
  await strip.hover();
  await page.mouse.wheel(0, 120);
  await waitUntil(async () => (await scroll())[0] > 0, 'the wheel to scroll sideways');
});

test('shortcuts: texts read Ctrl+ on Linux and ⌘ on a Mac', async (t) => {
  const texts = async (page) => {
    await open(t, page);
    const tip = await page.locator('.tab-new').getAttribute('title');
    await page.keyboard.press(page === t.page ? 'Control+T' : 'Meta+T');
    await page.locator('.tab').first().click({ button: 'right' });
    const close = await page
      .locator('.menu-item', { hasText: 'Close' })
      .first()
      .locator('.menu-shortcut')
      .innerText();
    return [tip, close];
  };
  checkEqual(await texts(t.page), ['New request (Ctrl+T)', 'Ctrl+W'], 'texts on Linux');
  const mac = await t.newPage();
  await mac.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' });
  });
  checkEqual(await texts(mac), ['New request (⌘T)', '⌘W'], 'texts on a Mac');
});

test('tab bar: screenshots with a preview tab, an unsaved tab and the tab menu', async (t) => {
  const { ids, collectionId } = await seed(t.server);
  const env = await t.server.ipc('create_environment', { name: 'Development', variables: null });
  const page = await open(t);
  await page.evaluate((id) => window.__qd.stores.workspace.getState().setActiveEnv(id), env.id);
  await openTabs(page, [ids.A, ids.B]);
  await page.evaluate((id) => window.__qd.tabs.openCollection(id), collectionId);
  await tabNamed(page, 'B').click();
  await page.locator('[aria-label="Request URL"]').first().click();
  await page.keyboard.press('End');
  await page.keyboard.type('?page=2');
  await page.locator('.tab.is-dirty').waitFor();
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, true), ids.C);
  await page.locator('.tab.is-preview.is-active').waitFor();
  await page.mouse.move(0, 400);
  await t.shoot(page, 'tab-bar');
  await t.shoot(page, 'tab-bar-menu', {
    prepare: async (p) => {
      await p.keyboard.press('Escape');
      await p.getByRole('menu').waitFor({ state: 'detached' });
      await tabNamed(p, 'B').click({ button: 'right' });
      await p.getByRole('menu').waitFor();
    },
  });
  checkEqual(t.errors(page), [], 'page errors');
});
