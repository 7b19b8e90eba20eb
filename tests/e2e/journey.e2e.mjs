// The whole way through, as a new user goes: import a collection with its environment, pick the
// environment, open a request, send it to a loopback server, read the pretty body, save a change,
// restart on the same data, find the request again through the palette and the send in history.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { writeExport } from './journeyData.mjs';
import { check, checkEqual, test, waitUntil } from './harness.mjs';

const dialog = (page) => page.getByRole('dialog', { name: 'Import from Postman' });
const row = (page, name) =>
  page.locator('.tree-row', { has: page.locator(`.tree-name[title="${name}"]`) });
const urlText = (page) => page.locator('[aria-label="Request URL"]').first().innerText();

async function openPage(t, server) {
  const page = await t.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.__qd?.stores.tabs.getState().restored, null, {
    timeout: 60_000,
  });
  return page;
}

test('journey: import, pick the environment, send, read, save, restart, find again', async (t) => {
  const http = await t.httpServer();
  const dir = mkdtempSync(join(tmpdir(), 'qd-e2e-journey-'));
  try {
    writeExport(dir, http.url);
    const page = await openPage(t, t.server);

    // Import the folder through the dialog (the serve face asks for the path).
    await page.getByRole('button', { name: 'Import from Postman' }).first().click();
    await dialog(page).waitFor();
    await dialog(page).getByRole('button', { name: 'Choose a folder…' }).click();
    await page.getByLabel('Path').fill(dir);
    await page.getByLabel('Path').press('Enter');
    await dialog(page).locator('.import-report').waitFor();
    const tiles = await dialog(page).locator('.import-tile-count').allTextContents();
    checkEqual(tiles, ['1', '2', '1', '1'], 'collections, requests, folders, environments');
    await dialog(page).getByRole('button', { name: 'Done' }).click();

    // Pick the environment in the tab bar.
    await page.getByRole('button', { name: 'Active environment' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Local' }).click();
    await page.locator('.env-selector-name', { hasText: 'Local' }).waitFor();

    // Open the request from the tree and send it.
    await row(page, 'Find person').click();
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await page.locator('.status-pill', { hasText: '200' }).waitFor();
    await page.locator('.resp-text .cm-content').waitFor();
    const lines = await page.locator('.resp-text .cm-line').allTextContents();
    check(lines.length > 5, `the body is pretty-printed over lines: ${lines.length}`);
    check(lines.includes('  "path": "/echo/people",'), `the path line: ${lines.slice(0, 4)}`);
    check(
      lines.some((l) => l.trim() === '"q": "ada"'),
      'the collection variable was filled in',
    );

    // Change the URL and save.
    await page.locator('[aria-label="Request URL"]').first().click();
    await page.keyboard.press('End');
    await page.keyboard.type('&page=2');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    const ws = await t.server.ipc('load_workspace');
    const item = ws.items.find((i) => i.name === 'Find person');
    await waitUntil(
      async () => (await t.server.ipc('get_request', { id: item.id })).data.url.endsWith('&page=2'),
      'the saved URL',
    );
    // The restart keeps only what was written: wait for the tabs and the active environment.
    await waitUntil(async () => {
      const ui = JSON.parse((await t.server.ipc('kv_get', { key: 'ui' })) ?? '{}');
      return ui.activeEnvId === ws.environments.find((e) => e.name === 'Local')?.id;
    }, 'the active environment stored');
    await page.close();

    // Restart on the same data.
    const second = await t.restart();
    const again = await openPage(t, second);
    await again.locator('.env-selector-name', { hasText: 'Local' }).waitFor();
    // Close what the restart restored, so the palette is what opens the request.
    await again.evaluate(async () => {
      for (const tab of window.__qd.stores.tabs.getState().tabs)
        await window.__qd.tabs.closeTab(tab.id);
    });
    await again.getByRole('button', { name: /Search requests/ }).click();
    await again.getByRole('combobox', { name: 'Search' }).fill('find pers');
    await again.locator('.palette-row').first().getByText('Find person').waitFor();
    await again.keyboard.press('Enter');
    await waitUntil(
      async () => (await urlText(again)).includes('&page=2'),
      'the saved URL in the opened tab',
    );
    checkEqual(
      (await urlText(again)).trim(),
      '{{baseUrl}}/echo/people?q={{term}}&page=2',
      'the URL as saved',
    );

    // The send is in history: in the sidebar's section and in the store behind it.
    await again.getByRole('tab', { name: 'History' }).click();
    await again.locator('.history-row', { hasText: 'Find person' }).waitFor();
    checkEqual(await again.locator('.history-row').count(), 1, 'history rows');
    check(
      (await again.locator('.history-row').innerText()).includes('200'),
      'the history row shows the status',
    );
    const history = await second.ipc('history_list', { limit: 10, before: null });
    checkEqual(
      history.map((h) => [h.name, h.method, h.status, h.url]),
      [['Find person', 'GET', 200, `${http.url}/echo/people?q=ada`]],
      'history entries',
    );
    checkEqual(t.errors(again), [], 'page errors after the restart');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
