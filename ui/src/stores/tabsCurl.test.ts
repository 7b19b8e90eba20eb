import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setAdapter, type Adapter } from '../adapter';
import { curlOf, editDraft, newRequestTab, pasteCurl } from './tabActions';
import { INITIAL_TABS, tabsStore, type RequestTab } from './tabs';
import { INITIAL_UI, uiStore } from './ui';
import { EMPTY_WORKSPACE, workspaceStore } from './workspace';

const U = 'https://api.test/v1/items';

beforeEach(() => {
  setAdapter({} as Adapter);
  tabsStore.setState({ ...INITIAL_TABS });
  uiStore.setState({ ...INITIAL_UI });
  workspaceStore.setState({ ...EMPTY_WORKSPACE });
});
afterEach(() => setAdapter(null));

const draftOf = (id: string) =>
  (tabsStore.getState().tabs.find((t) => t.id === id) as RequestTab).draft;

/** A tab with a description and scripts, then the paste. */
function pasted(text: string) {
  const id = newRequestTab({
    data: { description: 'kept', scripts: { prerequest: 'pre()', test: '' }, examples: 2 },
  });
  const took = pasteCurl(id, text);
  return { id, took, draft: draftOf(id) };
}

describe('pasting a curl command into the URL field', () => {
  it('replaces the draft, keeps description, scripts and examples, and says so', () => {
    const { took, draft } = pasted(`curl -X post ${U} --data '{"a":1}'`);
    expect(took).toBe(true);
    expect(draft.method).toBe('POST');
    expect(draft.body).toMatchObject({ mode: 'raw', language: 'json', raw: '{"a":1}' });
    expect([draft.description, draft.scripts.prerequest, draft.examples]).toEqual([
      'kept',
      'pre()',
      2,
    ]);
    expect(uiStore.getState().toasts.map((t) => [t.text, t.kind])).toEqual([
      ['Imported from cURL', 'success'],
    ]);
  });

  it.each([
    [
      `curl ${U} -d a=1 -d b=x%20y`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.method).toBe('POST');
        expect(d.body.mode).toBe('urlencoded');
        expect(d.body.urlencoded.map((r) => [r.key, r.value])).toEqual([
          ['a', '1'],
          ['b', 'x y'],
        ]);
      },
    ],
    [
      `curl -G ${U} -d q=1 --data-urlencode 'n=a b'`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.method).toBe('GET');
        // Encoded as curl encodes --data-urlencode values: a space is "+".
        expect(d.url).toBe(`${U}?q=1&n=a+b`);
        expect(d.body.mode).toBe('none');
        expect(d.params.map((r) => [r.key, r.value])).toEqual([
          ['q', '1'],
          ['n', 'a+b'],
        ]);
      },
    ],
    [
      `curl ${U} -H 'X-Empty;' -H 'Accept: */*'`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.headers.map((h) => [h.key, h.value])).toEqual([
          ['X-Empty', ''],
          ['Accept', '*/*'],
        ]);
      },
    ],
    [
      `curl ${U} -F 'f=@/tmp/a.png;type=image/png' -F 'n=v'`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.body.mode).toBe('formdata');
        expect(
          d.body.formdata.map((f) => [
            f.key,
            f.kind,
            f.kind === 'file' ? f.files : f.value,
            f.contentType,
          ]),
        ).toEqual([
          ['f', 'file', ['/tmp/a.png'], 'image/png'],
          ['n', 'text', 'v', undefined],
        ]);
      },
    ],
    [
      `curl -u user:pa:ss ${U}`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.auth).toMatchObject({
          type: 'basic',
          basicUsername: 'user',
          basicPassword: 'pa:ss',
        });
      },
    ],
    [
      `curl -sSLk ${U} -o out.txt --data=x`,
      (d: ReturnType<typeof draftOf>) => {
        expect(d.settings).toMatchObject({ followRedirects: true, strictSsl: false });
        expect(d.method).toBe('GET');
        expect(d.body.mode).toBe('none');
        expect(d.url).toBe(U);
      },
    ],
    [
      `curl -X PUT \\\n  ${U} \\\n  -H 'A: b'`,
      (d: ReturnType<typeof draftOf>) => {
        expect([d.method, d.url, d.headers[0]?.key]).toEqual(['PUT', U, 'A']);
      },
    ],
    [
      `curl -X PUT ^\r\n  ${U} ^\r\n  -H "A: b"`,
      (d: ReturnType<typeof draftOf>) => {
        expect([d.method, d.url, d.headers[0]?.value]).toEqual(['PUT', U, 'b']);
      },
    ],
  ])('%s', (text, expectations) => {
    const { took, draft } = pasted(text);
    expect(took).toBe(true);
    expectations(draft);
  });

  it('leaves text that does not parse to the field', () => {
    for (const text of ['curl -X GET', 'curlx http://a', 'http://a b']) {
      const { id, took } = pasted(text);
      expect(took, text).toBe(false);
      expect(draftOf(id).url).toBe('');
    }
    expect(uiStore.getState().toasts).toEqual([]);
  });
});

describe('Copy as cURL of a tab', () => {
  it('writes the prepared request with its resolved variables and auth', () => {
    workspaceStore.getState().apply({
      collections: [
        {
          id: 'c1',
          name: 'C',
          sort: 0,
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
              { key: 'host', value: 'api.test', enabled: true },
              { key: 'token', value: "t'k", enabled: true },
            ],
            scripts: { prerequest: '', test: '' },
          },
        },
      ],
      items: [],
      environments: [],
    });
    const id = newRequestTab({
      collectionId: 'c1',
      data: { method: 'PUT', url: 'https://{{host}}/x' },
    });
    editDraft(id, (d) => ({ ...d, body: { ...d.body, mode: 'raw', language: 'json', raw: '{}' } }));
    const tab = tabsStore.getState().tabs[0] as RequestTab;
    const text = curlOf(tab);
    expect(text).toBe(
      [
        "curl --location --request PUT 'https://api.test/x'",
        `--header 'Authorization: Bearer t'\\''k'`,
        "--header 'Content-Type: application/json'",
        "--data-raw '{}'",
      ].join(' \\\n  '),
    );
  });
});
