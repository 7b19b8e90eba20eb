// Screenshots of the import dialog in each of its states and of the update surfaces, in both
// themes and both languages (artifacts/screens). The reports shown are real imports of files
// written here, except the failed run, whose error the route answers.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkEqual, test } from './harness.mjs';

const dialog = (page) => page.getByRole('dialog', { name: 'Import from Postman' });

test('import: screenshots of the dialog (choose, paste, running, error, report) and the Update button', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'qd-e2e-import-shots-'));
  try {
    const page = await t.openApp();
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.evaluate(() => window.__qd.stores.ui.getState().set({ importOpen: true }));
    await dialog(page).waitFor();
    await t.shoot(page, 'import-choose');
    await dialog(page).getByRole('button', { name: 'Paste JSON' }).click();
    await dialog(page).getByLabel('Paste JSON').fill('{"info": {"name": "Pasted"}, "item": []}');
    await t.shoot(page, 'import-paste');

    // Running, held until the error answers.
    let release;
    const held = new Promise((r) => (release = r));
    await page.route('**/ipc/import_text', async (route) => {
      await held;
      await route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: JSON.stringify('Database is locked'),
      });
    });
    await dialog(page).getByRole('button', { name: 'Import the pasted JSON' }).click();
    await dialog(page).getByText('Importing…').waitFor();
    await t.shoot(page, 'import-running');
    release();
    await dialog(page).getByText('The import failed: Database is locked').waitFor();
    await t.shoot(page, 'import-error');
    await page.unroute('**/ipc/import_text');
    await dialog(page).getByRole('button', { name: 'Try again' }).click();

    // A real report: a collection with scripts, a duplicate, an environment, globals, a skipped
    // file and warnings.
    const collection = {
      info: {
        _postman_id: 'shots-1',
        name: 'Shop API',
        schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
      },
      item: [
        {
          name: 'Orders',
          item: [
            {
              name: 'Create order',
              request: {
                method: 'POST',
                url: 'http://127.0.0.1:9/orders',
                body: { mode: 'file', file: {} },
              },
              event: [{ listen: 'test', script: { exec: ['pm.test("ok")'] } }],
            },
            { name: 'List orders', request: { method: 'GET', url: 'http://127.0.0.1:9/orders' } },
            7,
          ],
        },
        { name: 'Health', request: { method: 'GET', url: 'http://127.0.0.1:9/health' } },
      ],
      variable: [{ key: 'host', value: '127.0.0.1' }],
    };
    const files = [
      ['shop.json', collection],
      ['shop-again.json', collection],
      [
        'staging.postman_environment.json',
        { name: 'Staging', values: [{ key: 'token', value: 'x', enabled: true }] },
      ],
      [
        'globals.json',
        {
          name: 'Globals',
          values: [{ key: 'g', value: '1', enabled: true }],
          _postman_variable_scope: 'globals',
        },
      ],
      ['notes.json', { hello: 'world' }],
    ];
    for (const [name, doc] of files) writeFileSync(join(dir, name), JSON.stringify(doc));
    await dialog(page).getByRole('button', { name: 'Choose a folder…' }).click();
    await page.getByLabel('Path').fill(dir);
    await page.getByLabel('Path').press('Enter');
    await dialog(page).locator('.import-report').waitFor();
    checkEqual(
      await dialog(page).locator('.import-tile-count').allTextContents(),
      ['2', '6', '2', '2'],
      'the report tiles',
    );
    await dialog(page).locator('.import-warnings-toggle').click();
    await t.shoot(page, 'import-report');
    await dialog(page).getByRole('button', { name: 'Done' }).click();

    // The Update button in the tab bar, and the ready notification of a manual check.
    await page.evaluate(() => {
      window.__qd.stores.update
        .getState()
        .apply({ state: 'ready', version: '0.2.0', notes: 'Faster sends' });
      window.__qd.toast('Quenderby 0.2.0 is ready: click “Update” to restart', 'success', 60_000);
    });
    await page.getByRole('button', { name: 'Update', exact: true }).waitFor();
    await t.shoot(page, 'update-button');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
