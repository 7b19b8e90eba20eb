import type {
  Auth,
  Body,
  CollectionData,
  FolderData,
  KeyValue,
  RequestData,
  Scripts,
} from './types';

export function defaultAuth(type: string = 'inherit'): Auth {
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

export function defaultScripts(): Scripts {
  return { prerequest: '', test: '' };
}

/** A fresh request document; `overrides` replace whole top-level keys. */
export function defaultRequest(overrides: Partial<RequestData> = {}): RequestData {
  return {
    method: 'GET',
    url: '',
    params: [],
    pathVariables: [],
    headers: [],
    body: defaultBody(),
    auth: defaultAuth('inherit'),
    description: '',
    scripts: defaultScripts(),
    settings: {},
    examples: 0,
    ...overrides,
  };
}

export function defaultFolder(): FolderData {
  return { description: '', auth: defaultAuth('inherit'), scripts: defaultScripts() };
}

export function defaultCollection(): CollectionData {
  return { description: '', auth: defaultAuth('none'), variables: [], scripts: defaultScripts() };
}

export function row(key: string, value: string, enabled = true): KeyValue {
  return { key, value, enabled };
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/**
 * Completes a request document that came from storage, history, a restored tab or a cURL paste,
 * so the editors can rely on every key being there.
 */
export function normalizeRequest(doc: unknown): RequestData {
  if (!isObject(doc)) return defaultRequest();
  const d = doc as Partial<RequestData> & Record<string, unknown>;
  return {
    ...defaultRequest(),
    ...d,
    body: { ...defaultBody(), ...(isObject(d.body) ? d.body : {}) },
    auth: { ...defaultAuth('inherit'), ...(isObject(d.auth) ? d.auth : {}) },
    scripts: { ...defaultScripts(), ...(isObject(d.scripts) ? d.scripts : {}) },
    settings: isObject(d.settings) ? { ...d.settings } : {},
    params: Array.isArray(d.params) ? d.params : [],
    pathVariables: Array.isArray(d.pathVariables) ? d.pathVariables : [],
    headers: Array.isArray(d.headers) ? d.headers : [],
  };
}
