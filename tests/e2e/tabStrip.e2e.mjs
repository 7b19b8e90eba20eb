import { check, checkEqual, test } from './harness.mjs';

// Sub-tab rows wider than their pane (side by side, in Russian, in a small window): the chosen
// tab stays in view, a wheel scrolls the row, the hidden edge is marked, and the response's status
// keeps its whole text.

const stripState = (page, css) =>
  page.locator(css).evaluate((strip) => {
    const box = strip.getBoundingClientRect();
    const tab = strip.querySelector('[aria-selected="true"]').getBoundingClientRect();
    return {
      chosenInView: tab.left >= box.left - 0.5 && tab.right <= box.right + 0.5,
      more: strip.dataset.more ?? null,
      scrolled: strip.scrollLeft > 0,
    };
  });

test('tabs: in a narrow pane the chosen sub-tab stays in view and a wheel scrolls the row', async (t) => {
  const echo = await t.httpServer();
  const c = await t.server.ipc('create_collection', { name: 'Narrow', data: null });
  const r = await t.server.ipc('create_request', {
    collectionId: c.id,
    parentId: null,
    name: 'Wide tabs',
    data: {
      method: 'GET',
      url: `${echo.url}/echo`,
      headers: [{ key: 'A', value: '1', enabled: true }],
    },
  });
  const page = await t.openApp();
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.evaluate((id) => {
    window.__qd.stores.settings.setState({ layout: 'side', language: 'ru' });
    return window.__qd.tabs.openRequest(id, false);
  }, r.id);
  const panels = '.request-panels [role="tablist"]';
  await page.locator(panels).waitFor();
  const tabId = await page.evaluate(() => window.__qd.stores.tabs.getState().activeId);

  await page.evaluate(
    (id) => window.__qd.stores.tabs.getState().patch(id, { panel: 'docs' }),
    tabId,
  );
  await page.waitForFunction((css) => document.querySelector(css)?.scrollLeft > 0, panels);
  checkEqual(
    await stripState(page, panels),
    { chosenInView: true, more: 'start', scrolled: true },
    'the last panel chosen',
  );

  const box = await page.locator(panels).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -400);
  await page.waitForFunction((css) => document.querySelector(css)?.scrollLeft === 0, panels);
  checkEqual((await stripState(page, panels)).more, 'end', 'scrolled back by the wheel');

  // Coming back to the tab builds its row anew with the last panel chosen: it is shown in view.
  const other = await page.evaluate(() => window.__qd.tabs.newRequestTab({ name: 'Other' }));
  await page.waitForFunction(
    ([css, id]) =>
      window.__qd.stores.tabs.getState().activeId === id && !document.querySelector(css),
    [panels + ' [aria-selected="true"]:not(:first-child)', other],
  );
  await page.evaluate((id) => window.__qd.stores.tabs.getState().activate(id), tabId);
  await page.waitForFunction((css) => document.querySelector(css)?.scrollLeft > 0, panels);
  checkEqual(
    await stripState(page, panels),
    { chosenInView: true, more: 'start', scrolled: true },
    'the last panel chosen, shown again',
  );

  await page.evaluate((id) => window.__qd.tabs.sendTab(id), tabId);
  const pill = page.locator('.resp .status-pill');
  await pill.waitFor();
  check(
    await pill.evaluate((el) => el.scrollWidth <= el.clientWidth && el.textContent === '200 OK'),
    `the status reads whole: ${await pill.textContent()}`,
  );
  checkEqual(t.errors(page), [], 'console errors');
});
