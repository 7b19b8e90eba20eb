// Steps several journeys take in the running page.

/**
 * Opens a new request tab, sets its method when given, types `url` and sends; resolves once the
 * response pane has left the loading state.
 */
export async function sendFromNewTab(page, url, method) {
  await page.locator('.tab-new').click();
  if (method) {
    await page.evaluate((m) => {
      const qd = window.__qd;
      const id = qd.stores.tabs.getState().activeId;
      qd.tabs.editDraft(id, (d) => ({ ...d, method: m }));
    }, method);
  }
  const field = page.locator('[aria-label="Request URL"]').first();
  await field.click();
  await page.keyboard.type(url);
  await page.getByRole('button', { name: 'Send', exact: true }).click();
  await page.waitForFunction(
    () => {
      const s = window.__qd.stores.tabs.getState();
      const r = s.responses[s.activeId];
      return r && r.status !== 'loading';
    },
    null,
    { timeout: 60_000 },
  );
}

/**
 * Closes `page`, restarts the server on the same data directory and opens the app again; answers
 * the new page once its tabs are restored.
 */
export async function reopenAfterRestart(t, page) {
  await page.close();
  await t.restart();
  const again = await t.newPage();
  await t.openApp(again);
  await again.waitForFunction(() => window.__qd?.stores.tabs.getState().restored, null, {
    timeout: 30_000,
  });
  return again;
}
