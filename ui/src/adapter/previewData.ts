import {
  defaultAuth,
  defaultBody,
  defaultCollection,
  defaultFolder,
  defaultRequest,
  row as kv,
} from '../logic/documents';
import type {
  Auth,
  CollectionData,
  Cookie,
  FolderData,
  KeyValue,
  RequestData,
  Variable,
} from './types';

// Demo content of the browser preview. Nothing here is sent anywhere: the preview answers every
// request itself.

export interface SeedRequest {
  kind: 'request';
  name: string;
  data: RequestData;
}

export interface SeedFolder {
  kind: 'folder';
  name: string;
  data: FolderData;
  children: SeedNode[];
}

export type SeedNode = SeedRequest | SeedFolder;

export interface SeedCollection {
  name: string;
  data: CollectionData;
  children: SeedNode[];
}

function variable(key: string, value: string, secret = false): Variable {
  return secret ? { key, value, enabled: true, secret } : { key, value, enabled: true };
}

/** The query of a URL as table rows: split at "?", then "&", each at its first "=". */
function paramsOf(url: string): KeyValue[] {
  const q = url.indexOf('?');
  if (q < 0) return [];
  return url
    .slice(q + 1)
    .split('&')
    .filter((part) => part !== '')
    .map((part) => {
      const eq = part.indexOf('=');
      return eq < 0 ? kv(part, '') : kv(part.slice(0, eq), part.slice(eq + 1));
    });
}

/** A request document from the few fields demo data cares about. */
function request(method: string, url: string, extra: Partial<RequestData> = {}): RequestData {
  return defaultRequest({ method, url, params: paramsOf(url), ...extra });
}

const req = (name: string, data: RequestData): SeedRequest => ({ kind: 'request', name, data });

const folder = (name: string, children: SeedNode[], auth?: Auth): SeedFolder => ({
  kind: 'folder',
  name,
  data: auth ? { ...defaultFolder(), auth } : defaultFolder(),
  children,
});

const withAuth = (patch: Partial<Auth>): Auth => ({ ...defaultAuth(), ...patch });

const sampleCollection: SeedCollection = {
  name: 'Quenderby Samples',
  data: {
    ...defaultCollection(),
    description:
      'Requests to a public HTTP request-and-response testing service. They show variables, ' +
      'auth inherited from folders and the different kinds of responses.',
    variables: [
      variable('baseUrl', 'https://httpbin.org'),
      variable('token', 'swan-plume-907', true),
      variable('user', 'mirel'),
    ],
  },
  children: [
    folder('Basics', [
      req('Get with query', request('GET', '{{baseUrl}}/get?hello=world&lang=en')),
      req(
        'Post JSON',
        request('POST', '{{baseUrl}}/post', {
          body: {
            ...defaultBody(),
            mode: 'raw',
            language: 'json',
            raw:
              '{\n  "id": "{{$guid}}",\n  "createdAt": "{{$isoTimestamp}}",\n' +
              '  "user": "{{user}}",\n  "tags": ["fast", "local"]\n}',
          },
        }),
      ),
      req(
        'Put form',
        request('PUT', '{{baseUrl}}/put', {
          body: {
            ...defaultBody(),
            mode: 'urlencoded',
            urlencoded: [kv('name', '{{user}}'), kv('speed', 'fast'), kv('debug', '1', false)],
          },
        }),
      ),
      req(
        'Patch',
        request('PATCH', '{{baseUrl}}/patch', { headers: [kv('X-Request-Id', '{{$guid}}')] }),
      ),
      req('Delete', request('DELETE', '{{baseUrl}}/delete')),
      req(
        'Path variable',
        request('GET', '{{baseUrl}}/anything/users/:userId', {
          pathVariables: [kv('userId', '42')],
        }),
      ),
    ]),
    folder(
      'Auth',
      [
        req('Bearer from folder', request('GET', '{{baseUrl}}/bearer')),
        req(
          'Basic auth',
          request('GET', '{{baseUrl}}/basic-auth/{{user}}/quix', {
            auth: withAuth({ type: 'basic', basicUsername: '{{user}}', basicPassword: 'quix' }),
          }),
        ),
        req(
          'API key in header',
          request('GET', '{{baseUrl}}/headers', {
            auth: withAuth({
              type: 'apikey',
              apikeyKey: 'X-Api-Key',
              apikeyValue: '{{token}}',
              apikeyIn: 'header',
            }),
          }),
        ),
        req('No auth', request('GET', '{{baseUrl}}/bearer', { auth: withAuth({ type: 'none' }) })),
      ],
      withAuth({ type: 'bearer', bearerToken: '{{token}}' }),
    ),
    folder('Responses', [
      req('Status 404', request('GET', '{{baseUrl}}/status/404')),
      req('Delay 2 seconds', request('GET', '{{baseUrl}}/delay/2')),
      req('Three redirects', request('GET', '{{baseUrl}}/redirect/3')),
      req('Gzip', request('GET', '{{baseUrl}}/gzip')),
      req('PNG image', request('GET', '{{baseUrl}}/image/png')),
      req('HTML page', request('GET', '{{baseUrl}}/html')),
      req('XML document', request('GET', '{{baseUrl}}/xml')),
      req('Large JSON (5000 items)', request('GET', 'https://jsonplaceholder.typicode.com/photos')),
    ]),
  ],
};

const shopCollection: SeedCollection = {
  name: 'Shop API',
  data: {
    ...defaultCollection(),
    description: 'A small shop back end: catalogue and orders.',
    auth: withAuth({ type: 'bearer', bearerToken: '{{apiToken}}' }),
    variables: [variable('apiVersion', 'v2')],
  },
  children: [
    folder('Catalogue', [
      req('List products', request('GET', '{{host}}/{{apiVersion}}/products?page=1&size=20')),
      req(
        'Get product',
        request('GET', '{{host}}/{{apiVersion}}/products/:id', {
          pathVariables: [kv('id', '1001')],
        }),
      ),
    ]),
    folder('Orders', [
      req(
        'Create order',
        request('POST', '{{host}}/{{apiVersion}}/orders', {
          body: {
            ...defaultBody(),
            mode: 'raw',
            raw: '{\n  "productId": 1001,\n  "quantity": 2\n}',
          },
        }),
      ),
      req(
        'Cancel order',
        request('DELETE', '{{host}}/{{apiVersion}}/orders/:id', {
          pathVariables: [kv('id', '77')],
        }),
      ),
    ]),
    req('Health', request('GET', '{{host}}/health', { auth: withAuth({ type: 'none' }) })),
  ],
};

const usersCollection: SeedCollection = {
  name: 'Users service',
  data: defaultCollection(),
  children: [
    req('List users', request('GET', '{{host}}/users')),
    req('Find by e-mail', request('GET', '{{host}}/users?email=ada%40example.test')),
    folder('Admin', [
      req(
        'Reset password',
        request('POST', '{{host}}/users/:id/reset', {
          pathVariables: [kv('id', '3')],
        }),
      ),
    ]),
  ],
};

export const demoCollections: SeedCollection[] = [
  shopCollection,
  usersCollection,
  sampleCollection,
];

export const demoGlobals: Variable[] = [variable('apiToken', 'demo-token-5c1f', true)];

export const demoEnvironments: { name: string; variables: Variable[] }[] = [
  { name: 'Development', variables: [variable('host', 'http://localhost:8080')] },
  { name: 'Production', variables: [variable('host', 'https://api.example.test')] },
];

export const demoCookies: Cookie[] = [
  {
    domain: 'api.example.test',
    includeSubdomains: false,
    path: '/',
    secure: true,
    expires: 0,
    name: 'session',
    value: 'c2Vzc2lvbi1kZW1v',
    httpOnly: true,
  },
  {
    domain: '.example.test',
    includeSubdomains: true,
    path: '/',
    secure: false,
    expires: 1893456000,
    name: 'theme',
    value: 'dark',
    httpOnly: false,
  },
  {
    domain: 'localhost',
    includeSubdomains: false,
    path: '/admin',
    secure: false,
    expires: 1893456000,
    name: 'csrftoken',
    value: 'f00dfacecafe',
    httpOnly: false,
  },
];

export const demoUsers = [
  { id: 1, name: 'Ada Lovelace', email: 'ada@example.test', active: true },
  { id: 2, name: 'Alan Turing', email: 'alan@example.test', active: true },
  { id: 3, name: 'Grace Hopper', email: 'grace@example.test', active: false },
  { id: 4, name: 'Edsger Dijkstra', email: 'edsger@example.test', active: true },
  { id: 5, name: 'Barbara Liskov', email: 'barbara@example.test', active: true },
  { id: 6, name: 'Donald Knuth', email: 'donald@example.test', active: false },
];

/** The collection an import "creates" in the preview, so its report names something real. */
export const demoImported: SeedCollection = {
  name: 'Imported demo',
  data: defaultCollection(),
  children: [req('Ping', request('GET', '{{host}}/ping'))],
};

export const demoHtml =
  '<!doctype html>\n<html>\n  <head><title>Preview</title></head>\n' +
  '  <body>\n    <h1>Hello from the preview</h1>\n    <p>This page was made up by the browser preview.</p>\n' +
  '  </body>\n</html>\n';

/** A 1×1 transparent PNG. */
export const demoPngBase64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
