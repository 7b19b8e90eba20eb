import type {
  Auth,
  Body,
  CollectionData,
  FolderData,
  KeyValue,
  RequestData,
  RequestSettings,
  Scripts,
  Variable,
} from './types';

// Default documents as the back end reads a document with every key missing. The preview
// adapter builds its demo data from these.

export function defaultAuth(type: Auth['type'] = 'inherit'): Auth {
  return {
    type,
    bearerToken: '',
    basicUsername: '',
    basicPassword: '',
    apikeyKey: '',
    apikeyValue: '',
    apikeyIn: 'header',
  };
}

export function defaultScripts(): Scripts {
  return { prerequest: '', test: '' };
}

export function defaultBody(): Body {
  return {
    mode: 'none',
    raw: '',
    language: 'json',
    urlencoded: [],
    formdata: [],
    file: null,
    graphqlQuery: '',
    graphqlVariables: '',
  };
}

export function defaultRequestSettings(): RequestSettings {
  return { followRedirects: null, strictSsl: null, disableBodyPruning: null, disableCookies: null };
}

export function defaultRequest(): RequestData {
  return {
    method: 'GET',
    url: '',
    params: [],
    pathVariables: [],
    headers: [],
    body: defaultBody(),
    auth: defaultAuth(),
    description: '',
    scripts: defaultScripts(),
    settings: defaultRequestSettings(),
    examples: 0,
  };
}

export function defaultFolder(): FolderData {
  return { description: '', auth: defaultAuth(), scripts: defaultScripts() };
}

export function defaultCollection(): CollectionData {
  return { description: '', auth: defaultAuth('none'), variables: [], scripts: defaultScripts() };
}

export function kv(key: string, value: string, enabled = true): KeyValue {
  return { key, value, enabled };
}

export function variable(key: string, value: string, secret = false): Variable {
  return secret ? { key, value, enabled: true, secret } : { key, value, enabled: true };
}

/** The query of a URL as table rows: split at "?", then "&", each at its first "=". */
export function paramsOf(url: string): KeyValue[] {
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
  return { ...defaultRequest(), method, url, params: paramsOf(url), ...extra };
}
