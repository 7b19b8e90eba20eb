// Screenshots of the request view (each panel), the collection and folder views and the save
// dialog, in light and dark, English and Russian, under artifacts/screens/. People look at them;
// the journey checks only that each view is there before it is taken.
import { check, test } from './harness.mjs';

const bearer = {
  type: 'bearer',
  bearerToken: '{{token}}',
  basicUsername: '',
  basicPassword: '',
  apikeyKey: '',
  apikeyValue: '',
  apikeyIn: 'header',
};

test('tabs: screenshots of the request, collection and folder views', async (t) => {
  const echo = await t.httpServer();
  const collection = await t.server.ipc('create_collection', {
    name: 'Shop API',
    data: {
      description: 'Orders, users and the catalogue.',
      auth: bearer,
      variables: [
        {
          key: 'baseUrl',
          value: echo.url,
          enabled: true,
          description: 'Local echo server',
        },
        { key: 'token', value: 's3cr3t', enabled: true, secret: true },
      ],
      scripts: { prerequest: '', test: '' },
    },
  });
  const folder = await t.server.ipc('create_folder', {
    collectionId: collection.id,
    parentId: null,
    name: 'Users',
  });
  const request = await t.server.ipc('create_request', {
    collectionId: collection.id,
    parentId: folder.id,
    name: 'Update user',
    data: {
      method: 'PATCH',
      url: '{{baseUrl}}/echo/users/:id?fields=name,email&verbose',
      params: [
        {
          key: 'fields',
          value: 'name,email',
          enabled: true,
          description: 'Fields to return',
        },
        { key: 'verbose', value: '', enabled: true },
      ],
      pathVariables: [{ key: 'id', value: '42', enabled: true, description: 'User id' }],
      headers: [
        { key: 'X-Request-Id', value: '{{$guid}}', enabled: true },
        { key: 'X-Tenant', value: '{{tenant}}', enabled: true },
        { key: 'X-Debug', value: '1', enabled: false },
      ],
      body: {
        mode: 'raw',
        language: 'json',
        raw: '{\n  "name": "Ada Lovelace",\n  "email": "ada@example.test"\n}',
      },
      description: 'Changes the name or e-mail of a user.',
      scripts: {
        prerequest: '',
        test: "pm.test('ok', () => pm.response.to.have.status(200));",
      },
      settings: { followRedirects: false, strictSsl: null },
      examples: 2,
    },
  });

  const page = await t.openApp();
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
  );
  await page.evaluate((id) => window.__qd.tabs.openRequest(id, false), request.id);
  await page.locator('.request-head').waitFor();
  await page.getByRole('button', { name: 'Send', exact: true }).click();
  await page.waitForFunction(() => {
    const s = window.__qd.stores.tabs.getState();
    return s.responses[s.activeId]?.status === 'done';
  });

  const panels = ['Params', 'Auth', 'Headers', 'Body', 'Scripts', 'Settings', 'Docs'];
  for (const name of panels) {
    await page
      .locator('.request-panels')
      .getByRole('tab', { name: new RegExp(`^${name}`) })
      .click();
    if (name === 'Headers') {
      await page.getByRole('button', { name: /Headers added automatically/ }).click();
    }
    check(
      (await page.locator('.request-panels [role="tabpanel"]').count()) === 1,
      `${name} panel shown`,
    );
    await t.shoot(page, `request-${name.toLowerCase()}`);
  }

  await page.evaluate(() => window.__qd.stores.settings.setState({ layout: 'side' }));
  await page.locator('.request-panels').getByRole('tab', { name: /^Body/ }).click();
  await t.shoot(page, 'request-side-by-side');
  await page.evaluate(() => window.__qd.stores.settings.setState({ layout: 'stack' }));

  await page.evaluate((id) => window.__qd.tabs.openCollection(id), collection.id);
  await page.locator('.node-view').waitFor();
  await t.shoot(page, 'collection-variables');
  await page.evaluate((id) => window.__qd.tabs.openFolder(id), folder.id);
  await page.getByText('Requests in this folder set to “Inherit” use this auth.').waitFor();
  await t.shoot(page, 'folder-auth');

  await page.locator('.tab-new').click();
  await page.getByRole('button', { name: 'Save to…' }).click();
  await page.getByRole('dialog', { name: 'Save request' }).waitFor();
  await t.shoot(page, 'save-request-dialog');
});
