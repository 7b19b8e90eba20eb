import {
  defaultAuth,
  defaultBody,
  defaultCollection,
  defaultFolder,
  defaultRequest,
  row as kv,
} from './documents';
import type { Auth, CollectionData, FolderData, KeyValue, RequestData, Variable } from './types';

// The seed tree of a collection: what the preview adapter seeds and what the "sample
// collection" operation creates, one back-end call per node.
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

export function variable(key: string, value: string, secret = false): Variable {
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
export function request(
  method: string,
  url: string,
  extra: Partial<RequestData> = {},
): RequestData {
  return defaultRequest({ method, url, params: paramsOf(url), ...extra });
}

export const req = (name: string, data: RequestData): SeedRequest => ({
  kind: 'request',
  name,
  data,
});

export const folder = (name: string, children: SeedNode[], auth?: Auth): SeedFolder => ({
  kind: 'folder',
  name,
  data: auth ? { ...defaultFolder(), auth } : defaultFolder(),
  children,
});

export const withAuth = (patch: Partial<Auth>): Auth => ({ ...defaultAuth(), ...patch });

/** The name that marks a collection as the sample. */
export const SAMPLE_NAME = 'Quenderby Samples';

export const sampleCollection: SeedCollection = {
  name: SAMPLE_NAME,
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
