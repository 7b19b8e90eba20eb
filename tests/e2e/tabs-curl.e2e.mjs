// cURL both ways. Copy as cURL must describe exactly what the app sends: each case is sent once
// by the app and once by running the copied command with the real curl, against a recorder on
// 127.0.0.1, and the two requests must carry the same method, path, headers and body bytes.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { check, checkEqual, test } from './harness.mjs';
import { startRecorder } from './recorder.mjs';

const run = promisify(execFile);

// Headers each client adds by itself (the command leaves them to curl, as documented).
const OWN_HEADERS = new Set([
  'host',
  'user-agent',
  'accept',
  'accept-encoding',
  'content-length',
  'connection',
  'expect',
]);

/** Method, path and query, the headers both clients chose, and the body, with multipart boundaries named alike. */
function normalize(seen) {
  const headers = [];
  let boundary = null;
  for (let i = 0; i < seen.headers.length; i += 2) {
    const name = seen.headers[i].toLowerCase();
    const value = seen.headers[i + 1];
    if (OWN_HEADERS.has(name)) continue;
    const b = /boundary=(.+)$/.exec(value);
    if (name === 'content-type' && b) boundary = b[1];
    headers.push(`${name}: ${boundary ? value.replace(boundary, 'BOUNDARY') : value}`);
  }
  let body = seen.body.toString('latin1');
  if (boundary) body = body.split(boundary).join('BOUNDARY');
  return { method: seen.method, url: seen.url, headers: headers.sort(), body };
}

function cases(dir, base) {
  const file = join(dir, 'payload.bin');
  writeFileSync(file, Buffer.from([0, 1, 2, 255, 10, 13, 39, 34, 92]));
  const upload = join(dir, "it's a file.txt");
  writeFileSync(upload, 'file content\n');
  const auth = (type, fields) => ({
    type,
    bearerToken: '',
    basicUsername: '',
    basicPassword: '',
    apikeyKey: '',
    apikeyValue: '',
    apikeyIn: 'header',
    ...fields,
  });
  const body = (mode, fields) => ({
    mode,
    raw: '',
    language: 'json',
    urlencoded: [],
    formdata: [],
    file: null,
    graphqlQuery: '',
    graphqlVariables: '',
    ...fields,
  });
  const row = (key, value, enabled = true) => ({ key, value, enabled });
  return [
    {
      name: 'GET with query and headers',
      data: {
        method: 'GET',
        url: `${base}/search?q=two%20words&lang=en&empty=`,
        headers: [
          row('X-One', '1'),
          row('X-Quote', `it's "quoted"`),
          row('X-Empty', ''),
          row('X-Off', 'no', false),
        ],
      },
    },
    {
      name: 'POST raw JSON',
      data: {
        method: 'POST',
        url: `${base}/items`,
        body: body('raw', { raw: '{"name":"Ada","tags":["a","b"]}' }),
      },
    },
    {
      name: 'PUT raw text with quotes and lines',
      data: {
        method: 'PUT',
        url: `${base}/notes/1`,
        body: body('raw', {
          language: 'text',
          raw: "it's a 'note'\nwith \"lines\" and \\ back\n",
        }),
      },
    },
    {
      name: 'PATCH URL-encoded',
      data: {
        method: 'PATCH',
        url: `${base}/form`,
        body: body('urlencoded', {
          urlencoded: [row('a', '1'), row('b', 'x y&z'), row('c', 'ü'), row('off', '1', false)],
        }),
      },
    },
    {
      name: 'POST form data with a text and a file part',
      data: {
        method: 'POST',
        url: `${base}/upload`,
        body: body('formdata', {
          formdata: [
            {
              key: 'note',
              value: "it's text",
              kind: 'text',
              files: [],
              enabled: true,
            },
            {
              key: 'doc',
              value: '',
              kind: 'file',
              files: [upload],
              enabled: true,
              contentType: 'text/plain',
            },
          ],
        }),
      },
    },
    {
      name: 'POST a binary file body',
      data: {
        method: 'POST',
        url: `${base}/binary`,
        headers: [row('Content-Type', 'application/octet-stream')],
        body: body('file', { file }),
      },
    },
    {
      name: 'POST GraphQL',
      data: {
        method: 'POST',
        url: `${base}/graphql`,
        body: body('graphql', {
          graphqlQuery: 'query { user(id: 1) { name } }',
          graphqlVariables: '{"a":1}',
        }),
      },
    },
    {
      name: 'DELETE with a bearer token',
      data: {
        method: 'DELETE',
        url: `${base}/items/7`,
        auth: auth('bearer', { bearerToken: 'tok-123' }),
      },
    },
    {
      name: 'GET with basic auth',
      data: {
        method: 'GET',
        url: `${base}/me`,
        auth: auth('basic', { basicUsername: 'ada', basicPassword: "p:a's" }),
      },
    },
    {
      name: 'GET with an API key header',
      data: {
        method: 'GET',
        url: `${base}/keyed`,
        auth: auth('apikey', { apikeyKey: 'X-Api-Key', apikeyValue: 'k1' }),
      },
    },
    {
      name: 'GET with an API key in the query',
      data: {
        method: 'GET',
        url: `${base}/keyed?x=1`,
        auth: auth('apikey', {
          apikeyKey: 'api key',
          apikeyValue: 'v&1',
          apikeyIn: 'query',
        }),
      },
    },
    { name: 'HEAD', data: { method: 'HEAD', url: `${base}/head` } },
    {
      name: 'a custom method with an XML body',
      data: {
        method: 'PROPFIND',
        url: `${base}/dav/`,
        headers: [row('Depth', '1')],
        body: body('raw', {
          language: 'xml',
          raw: '<?xml version="1.0"?><propfind xmlns="DAV:"/>',
        }),
      },
    },
    {
      name: 'variables and auth inherited from the collection',
      inCollection: true,
      data: {
        method: 'POST',
        url: '{{base}}/users/:id',
        pathVariables: [row('id', '{{userId}}')],
        body: body('raw', { raw: '{"by":"{{who}}"}' }),
      },
    },
  ];
}

test('tabs: Copy as cURL run with curl sends what the app sends (a table of cases)', async (t) => {
  const rec = await startRecorder();
  const dir = mkdtempSync(join(tmpdir(), 'qd-curl-'));
  try {
    const collection = await t.server.ipc('create_collection', {
      name: 'Vars',
      data: {
        description: '',
        auth: {
          type: 'bearer',
          bearerToken: '{{token}}',
          basicUsername: '',
          basicPassword: '',
          apikeyKey: '',
          apikeyValue: '',
          apikeyIn: 'header',
        },
        variables: [
          { key: 'base', value: rec.url, enabled: true },
          { key: 'userId', value: '42', enabled: true },
          { key: 'who', value: "O'Brien", enabled: true },
          { key: 'token', value: 'from-collection', enabled: true },
        ],
        scripts: { prerequest: '', test: '' },
      },
    });
    const page = await t.openApp();
    await page.waitForFunction(
      () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
    );
    const failures = [];
    for (const c of cases(dir, rec.url)) {
      const tabId = await page.evaluate(
        ([data, collectionId]) => window.__qd.tabs.newRequestTab({ data, collectionId }),
        [c.data, c.inCollection ? collection.id : null],
      );
      const before = rec.seen.length;
      const outcome = await page.evaluate(async (id) => {
        await window.__qd.tabs.sendTab(id);
        const r = window.__qd.stores.tabs.getState().responses[id];
        return r.status === 'done' ? r.meta.status : `${r.status}: ${r.error?.message}`;
      }, tabId);
      check(outcome === 200, `${c.name}: the app's send answered ${outcome}`);
      check(rec.seen.length === before + 1, `${c.name}: the app sent one request`);
      const byApp = normalize(rec.seen[rec.seen.length - 1]);

      const command = await page.evaluate((id) => {
        const tab = window.__qd.stores.tabs.getState().tabs.find((x) => x.id === id);
        return window.__qd.tabs.curlOf(tab);
      }, tabId);
      check(command.startsWith('curl '), `${c.name}: a curl command`);
      await run('sh', ['-c', `${command} --silent --output /dev/null`], {
        timeout: 20_000,
      });
      check(rec.seen.length === before + 2, `${c.name}: curl sent one request`);
      const byCurl = normalize(rec.seen[rec.seen.length - 1]);
      if (JSON.stringify(byApp) !== JSON.stringify(byCurl)) {
        failures.push(
          `${c.name}:\n  app  ${JSON.stringify(byApp)}\n  curl ${JSON.stringify(byCurl)}\n  command ${command}`,
        );
      }
    }
    checkEqual(failures, [], 'requests that differ');
  } finally {
    rmSync(dir, { recursive: true, force: true });
    await rec.close();
  }
});

test('tabs: the More menu copies the tab as cURL to the clipboard', async (t) => {
  const page = await t.openApp();
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: t.server.origin,
  });
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
  );
  await page.evaluate(() =>
    window.__qd.tabs.newRequestTab({
      data: {
        method: 'PUT',
        url: 'http://127.0.0.1:9/a b',
        headers: [{ key: 'X-A', value: "it's", enabled: true }],
      },
    }),
  );
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: /Copy as cURL/ }).click();
  await page.getByText('Copied as cURL').waitFor();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  checkEqual(
    copied,
    "curl --location --request PUT 'http://127.0.0.1:9/a%20b' \\\n  --header 'X-A: it'\\''s'",
    'clipboard text',
  );
});

// Each documented example pasted into the URL field, as a user pastes it.
const U = 'http://127.0.0.1:9/items';
const pastes = [
  {
    text: `curl -X post ${U} --data '{"a":1}'`,
    expect: (d) => [d.method, d.body.mode, d.body.language, d.body.raw],
    want: ['POST', 'raw', 'json', '{"a":1}'],
  },
  {
    text: `curl ${U} -d a=1 -d b=x%20y`,
    expect: (d) => [d.method, d.body.mode, d.body.urlencoded.map((r) => [r.key, r.value])],
    want: [
      'POST',
      'urlencoded',
      [
        ['a', '1'],
        ['b', 'x y'],
      ],
    ],
  },
  // curl itself writes a space from --data-urlencode as "+".
  {
    text: `curl -G ${U} -d q=1 --data-urlencode 'n=a b'`,
    expect: (d) => [d.method, d.url, d.body.mode],
    want: ['GET', `${U}?q=1&n=a+b`, 'none'],
  },
  {
    text: `curl ${U} -H 'X-Empty;' -H 'Accept: */*'`,
    expect: (d) => d.headers.map((h) => [h.key, h.value]),
    want: [
      ['X-Empty', ''],
      ['Accept', '*/*'],
    ],
  },
  {
    text: `curl ${U} -F 'f=@/tmp/a.png;type=image/png' -F 'n=v'`,
    expect: (d) =>
      d.body.formdata.map((f) => [f.key, f.kind, f.files, f.value, f.contentType ?? null]),
    want: [
      ['f', 'file', ['/tmp/a.png'], '', 'image/png'],
      ['n', 'text', [], 'v', null],
    ],
  },
  {
    text: `curl -u user:pa:ss ${U}`,
    expect: (d) => [d.auth.type, d.auth.basicUsername, d.auth.basicPassword],
    want: ['basic', 'user', 'pa:ss'],
  },
  {
    text: `curl -sSLk ${U} -o out.txt --data=x`,
    expect: (d) => [d.settings.followRedirects, d.settings.strictSsl, d.method, d.url],
    want: [true, false, 'GET', U],
  },
  {
    text: `curl -X PUT \\\n  ${U} \\\n  -H 'A: b'`,
    expect: (d) => [d.method, d.url, d.headers.map((h) => h.key)],
    want: ['PUT', U, ['A']],
  },
];

test('tabs: pasting each documented curl example into the URL field gives its request', async (t) => {
  const page = await t.openApp();
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: t.server.origin,
  });
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
  );
  const field = page.locator('[aria-label="Request URL"]').first();
  for (const p of pastes) {
    await page.locator('.tab-new').click();
    await page.evaluate((text) => navigator.clipboard.writeText(text), p.text);
    await field.click();
    await page.keyboard.press('ControlOrMeta+V');
    await page.waitForFunction(() => {
      const s = window.__qd.stores.tabs.getState();
      return s.tabs.find((x) => x.id === s.activeId)?.draft.url !== '';
    });
    const draft = await page.evaluate(() => {
      const s = window.__qd.stores.tabs.getState();
      return s.tabs.find((x) => x.id === s.activeId).draft;
    });
    checkEqual(p.expect(draft), p.want, p.text);
  }
  // Not a request: the text lands in the field as typed, on one line.
  await page.locator('.tab-new').click();
  await page.evaluate(() => navigator.clipboard.writeText('curl -X GET'));
  await field.click();
  await page.keyboard.press('ControlOrMeta+V');
  await page.waitForFunction(() => {
    const s = window.__qd.stores.tabs.getState();
    return s.tabs.find((x) => x.id === s.activeId)?.draft.url === 'curl -X GET';
  });
});
