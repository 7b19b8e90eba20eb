import type { Cookie, Variable } from './types';
import { defaultBody, defaultCollection, row as kv } from '../logic/documents';
import {
  folder,
  req,
  request,
  sampleCollection,
  variable,
  withAuth,
  type SeedCollection,
} from '../logic/sample';

export type { SeedCollection, SeedFolder, SeedNode, SeedRequest } from '../logic/sample';

// Demo content of the browser preview. Nothing here is sent anywhere: the preview answers every
// request itself.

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
