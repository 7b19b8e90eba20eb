// The editing widgets on one page, on the in-memory preview adapter: what the journeys, the
// screenshots and a quick look in a browser use until the request view hosts them.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { initAdapter, api } from './adapter';
import { setLanguage, t } from './i18n';
import { createScope } from './logic/scope';
import { defaultAuth, defaultRequest } from './logic/documents';
import type { Auth, KeyValue, RequestData, Variable } from './logic/types';
import type { AuthChainEntry } from './logic/authChain';
import { HEADER_NAMES } from './logic/variableHints';
import { CodeEditor } from './widgets/CodeEditor';
import { typingWarmedUp } from './widgets/editor/warmUp';
import { VariableInput } from './widgets/VariableInput';
import { KeyValueTable } from './widgets/KeyValueTable';
import { FormDataTable } from './widgets/FormDataTable';
import { BodyEditor } from './widgets/BodyEditor';
import { AuthEditor } from './widgets/AuthEditor';
import { DefineVariableContext } from './widgets/defineVariable';
import { ContextMenu } from './views/frame/ContextMenu';
import { Toasts } from './views/frame/Toasts';
import './styles/index.css';

const params = new URLSearchParams(location.search);
const only = params.get('only');
document.documentElement.dataset.theme = params.get('theme') === 'dark' ? 'dark' : 'light';
setLanguage(params.get('lang') === 'ru' ? 'ru' : 'en');

const scope = createScope([
  {
    source: 'environment',
    name: 'Development',
    variables: [
      { key: 'baseUrl', value: 'https://api.example.test/v1', enabled: true },
      { key: 'token', value: 'abc', enabled: true, secret: true },
      { key: 'longSecret', value: 'x'.repeat(40), enabled: true, secret: true },
      { key: 'emptyOne', value: '', enabled: true },
    ],
  },
  {
    source: 'collection',
    name: 'Shop API',
    variables: [
      { key: 'userId', value: '42', enabled: true },
      { key: 'bareName', value: '{{userId}}-x', enabled: true },
    ],
  },
  {
    source: 'global',
    name: 'Globals',
    variables: [{ key: 'host', value: 'example.test', enabled: true }],
  },
]);

/** What the widgets last reported, for the journeys to read. */
const state: Record<string, unknown> = {};
(window as unknown as { __demo: typeof state }).__demo = state;
void typingWarmedUp().then(() => (state.warmedUp = true));

function useDemoState<T>(name: string, initial: T): [T, (v: T) => void] {
  const [value, setValue] = useState(initial);
  state[name] = value;
  return [
    value,
    (v: T) => {
      state[name] = v;
      setValue(v);
    },
  ];
}

function Section({
  name,
  title,
  children,
}: {
  name: string;
  title: string;
  children: React.ReactNode;
}) {
  if (only && only !== name) return null;
  return (
    <section className="demo-section" data-demo={name}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

const SAMPLE_JSON = `{
  "user": "{{userId}}",
  "url": "{{baseUrl}}/users",
  "token": "{{token}}",
  "missing": "{{notDefined}}",
  "id": "{{$guid}}",
  "items": [1, 2, 3],
  "nested": { "ok": true, "value": null }
}`;

const inheritedFolder: AuthChainEntry = {
  kind: 'folder',
  id: 'f1',
  name: 'Admin',
  auth: { ...defaultAuth('bearer'), bearerToken: '{{token}}' },
};

function Demo() {
  const [code, setCode] = useDemoState('code', SAMPLE_JSON);
  const [codeEdits, setCodeEdits] = useDemoState('codeEdits', 0);
  const [url, setUrl] = useDemoState('url', '{{baseUrl}}/users/{{userId}}');
  const [entered, setEntered] = useDemoState('entered', 0);
  const [headers, setHeaders] = useDemoState<KeyValue[]>('headers', []);
  const [vars, setVars] = useDemoState<Variable[]>('variables', [
    { key: 'baseUrl', value: 'https://api.example.test', enabled: true, description: 'Server' },
    { key: 'apiKey', value: 's3cr3t-value', enabled: true, secret: true },
    { key: 'old', value: '1', enabled: false },
  ]);
  const [pathVars, setPathVars] = useDemoState<KeyValue[]>('pathVariables', [
    { key: 'id', value: '7', enabled: true, description: 'User id' },
  ]);
  const [request, setRequest] = useDemoState<RequestData>(
    'request',
    defaultRequest({ method: 'GET', url: '{{baseUrl}}/upload' }),
  );
  const [auth, setAuth] = useDemoState<Auth>('auth', {
    ...defaultAuth('bearer'),
    bearerToken: '{{token}}-x',
  });
  const [unsupported, setUnsupported] = useDemoState<Auth>('unsupported', {
    ...defaultAuth('unsupported'),
    postmanType: 'oauth2',
    postmanRaw: {
      type: 'oauth2',
      oauth2: [{ key: 'grant_type', value: 'client_credentials', type: 'string' }],
    },
  });
  const [inherit, setInherit] = useDemoState<Auth>('inherit', defaultAuth('inherit'));
  const [opened, setOpened] = useDemoState<string | null>('opened', null);
  const [defined, setDefined] = useDemoState<string | null>('defined', null);

  return (
    <DefineVariableContext.Provider value={(name) => setDefined(name)}>
      <main className="demo">
        <Section name="code" title={t('Body')}>
          <div className="demo-code">
            <CodeEditor
              value={code}
              onChange={(v) => {
                setCodeEdits(codeEdits + 1);
                setCode(v);
              }}
              language="json"
              scope={scope}
              label="Code"
            />
          </div>
          <button data-replace-code onClick={() => setCode(code.replace('"nested"', '"outer"'))}>
            Replace
          </button>
        </Section>
        <Section name="url" title={t('Request URL')}>
          <div className="demo-url">
            <VariableInput
              value={url}
              onChange={setUrl}
              scope={scope}
              placeholder={t('Enter a URL or paste a cURL command')}
              label={t('Request URL')}
              onEnter={() => setEntered(entered + 1)}
            />
          </div>
        </Section>
        <Section name="headers" title={t('Headers')}>
          <KeyValueTable
            rows={headers}
            onChange={setHeaders}
            scope={scope}
            showDescription
            keyCompletions={HEADER_NAMES}
          />
        </Section>
        <Section name="variables" title={t('Variables')}>
          <KeyValueTable
            rows={vars}
            onChange={setVars}
            scope={scope}
            showDescription
            showSecret
            keyPlaceholder={t('Variable')}
            title={t('Variables')}
          />
        </Section>
        <Section name="path" title={t('Path variables')}>
          <KeyValueTable
            rows={pathVars}
            onChange={setPathVars}
            scope={scope}
            fixedKeys
            showDescription
            bulk={false}
            title={t('Path variables')}
          />
        </Section>
        <Section name="formdata" title={t('Form data')}>
          <FormDataTable
            rows={request.body.formdata}
            onChange={(formdata) => setRequest({ ...request, body: { ...request.body, formdata } })}
            scope={scope}
          />
        </Section>
        <Section name="body" title={t('Body')}>
          <div className="demo-body">
            <div className="demo-method">
              {['GET', 'POST'].map((m) => (
                <button
                  key={m}
                  data-method={m}
                  onClick={() => setRequest({ ...request, method: m })}
                >
                  {m}
                </button>
              ))}
              <button
                data-pruning="off"
                onClick={() =>
                  setRequest({
                    ...request,
                    settings: { ...request.settings, disableBodyPruning: false },
                  })
                }
              >
                Off
              </button>
              <button data-pruning="unset" onClick={() => setRequest({ ...request, settings: {} })}>
                Unset
              </button>
            </div>
            <BodyEditor doc={request} onChange={setRequest} scope={scope} />
          </div>
        </Section>
        <Section name="auth" title={t('Auth')}>
          <AuthEditor auth={auth} onChange={setAuth} scope={scope} allowInherit={false} />
        </Section>
        <Section name="inherit" title={t('Auth')}>
          <AuthEditor
            auth={inherit}
            onChange={setInherit}
            scope={scope}
            inherited={inheritedFolder}
            onOpenInherited={(e) => setOpened(e.id)}
          />
        </Section>
        <Section name="unsupported" title={t('Auth')}>
          <AuthEditor auth={unsupported} onChange={setUnsupported} scope={scope} />
        </Section>
        <output data-defined>{defined ?? ''}</output>
        <output data-opened>{opened ?? ''}</output>
      </main>
      <ContextMenu />
      <Toasts />
    </DefineVariableContext.Provider>
  );
}

async function boot() {
  const adapter = await initAdapter();
  // Journeys choose files through this hook; the preview adapter has no dialog.
  const picks = window as unknown as { __qdPick?: string[][] };
  adapter.pickPaths = async () => picks.__qdPick?.shift() ?? null;
  void api;
  const style = document.createElement('style');
  style.textContent = DEMO_CSS;
  document.head.append(style);
  createRoot(document.getElementById('root')!).render(<Demo />);
}

const DEMO_CSS = `
body { overflow: auto; }
.demo { max-width: 980px; margin: 0 auto; padding: 20px 24px 80px; display: flex; flex-direction: column; gap: 22px; }
.demo-section h3 { margin: 0 0 8px; font-size: 12px; font-weight: 600; color: var(--text-muted); text-transform: uppercase; letter-spacing: .04em; }
.demo-code { height: 240px; border: 1px solid var(--border); border-radius: var(--radius); overflow: hidden; }
.demo-url { height: 34px; display: flex; border: 1px solid var(--border); border-radius: var(--radius); background: var(--bg); }
.demo-body { height: 340px; display: flex; flex-direction: column; gap: 8px; }
.demo-method { display: flex; gap: 6px; }
.demo-method button { font: inherit; font-size: 11px; }
output { display: none; }
`;

void boot();
