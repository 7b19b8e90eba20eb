import { t, type Params } from '../i18n';
import { authLabel } from './authLabels';
import { inheritedAuth, type AuthChainEntry } from './authChain';
import { base64Utf8 } from './base64';
import { cookieNamesInHeaders, matchingCookies } from './cookiePreview';
import { namesIn } from './references';
import type { Scope } from './scope';
import type {
  Auth,
  Cookie,
  HeaderPair,
  HttpRequest,
  MultipartPart,
  OutBody,
  RequestData,
} from './types';
import {
  encodeComponent,
  encodeUrl,
  hasScheme,
  joinUrl,
  mapPathVariables,
  splitUrl,
  urlHost,
} from './url';

export interface PrepareOptions {
  followRedirects: boolean;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: string;
  cookies: boolean;
  userAgent: string;
  jar: readonly Cookie[];
  /** Current time in ms for the cookie preview; the clock when absent. */
  now?: number;
}

/** A header shown to the user as added automatically; `implicit` ones the transfer adds itself. */
export interface AutoHeader {
  key: string;
  value: string;
  /** Translated note saying where the header comes from. */
  note: string;
  noteKey: string;
  noteParams?: Params;
  implicit?: boolean;
}

/** A warning as its dictionary key and parameters, plus its translated text. */
export interface PrepareWarning {
  key: string;
  params?: Params;
  text: string;
}

export interface Prepared {
  request: HttpRequest;
  autoHeaders: AutoHeader[];
  unresolved: string[];
  warnings: PrepareWarning[];
}

export const DEFAULT_PREPARE_OPTIONS: PrepareOptions = {
  followRedirects: true,
  verifyTls: true,
  timeoutMs: 0,
  httpVersion: '1.1',
  cookies: true,
  userAgent: 'Quenderby/0.1.3',
  jar: [],
};

/** Methods whose body is dropped unless the request allows it. */
export const NO_BODY_METHODS = ['GET', 'HEAD', 'COPY', 'PURGE', 'UNLOCK'];

// Shown in place of values only the transfer knows.
const CALCULATED = '<calculated when sent>';

const RAW_CONTENT_TYPES: Record<string, string> = {
  json: 'application/json',
  text: 'text/plain',
  javascript: 'application/javascript',
  xml: 'application/xml',
  html: 'text/html',
};

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * Turns a request draft into the request `send_request` takes, with the headers the user is
 * shown as automatic, the references left unresolved and the warnings. Never throws on user
 * content: every problem becomes a warning.
 */
export function prepare(
  draft: RequestData,
  scope: Scope,
  authChain: readonly AuthChainEntry[],
  options: PrepareOptions,
): Prepared {
  const autoHeaders: AutoHeader[] = [];
  const warnings: PrepareWarning[] = [];
  const warn = (key: string, params?: Params) =>
    warnings.push({ key, params, text: t(key, params) });
  const auto = (
    key: string,
    value: string,
    noteKey: string,
    noteParams?: Params,
    implicit = false,
  ) => {
    const h: AutoHeader = { key, value, note: t(noteKey, noteParams), noteKey };
    if (noteParams) h.noteParams = noteParams;
    if (implicit) h.implicit = true;
    autoHeaders.push(h);
  };
  const settings = draft.settings ?? {};

  // 1. Method
  const method = (draft.method ?? '').trim().toUpperCase() || 'GET';

  // 2. URL
  const pathRows = draft.pathVariables ?? [];
  let url = mapPathVariables((draft.url ?? '').trim(), (name) => {
    const rowFound = pathRows.find((r) => r.key === name);
    if (!rowFound || !rowFound.value) return undefined;
    return scope.resolve(rowFound.value);
  });
  url = scope.resolve(url).trim();
  if (url && !hasScheme(url)) url = 'http://' + url;

  // 3. Headers
  let headers: HeaderPair[] = [];
  for (const h of draft.headers ?? []) {
    if (h.enabled === false || !(h.key ?? '').trim()) continue;
    headers.push({ key: scope.resolve(h.key).trim(), value: scope.resolve(h.value ?? '') });
  }
  const hasHeader = (name: string) => headers.some((h) => sameName(h.key, name));

  // 4. Auth
  let auth: Auth | null = null;
  let authNote: [string, Params?] = ['Auth'];
  if ((draft.auth?.type ?? 'inherit') !== 'inherit') {
    auth = draft.auth;
  } else {
    const from = inheritedAuth(authChain);
    if (from?.auth) {
      auth = from.auth;
      authNote =
        from.kind === 'folder'
          ? ['Auth from folder “{name}”', { name: from.name }]
          : ['Auth from collection “{name}”', { name: from.name }];
    }
  }
  const addAuthHeader = (name: string, value: string) => {
    if (hasHeader(name)) {
      warn('Your “{header}” header is used instead of the one from auth settings.', {
        header: name,
      });
      return;
    }
    headers.push({ key: name, value });
    auto(name, value, authNote[0], authNote[1]);
  };
  if (auth) {
    switch (auth.type) {
      case 'bearer': {
        const token = scope.resolve(auth.bearerToken ?? '');
        if (token) addAuthHeader('Authorization', 'Bearer ' + token);
        else warn('The bearer token is empty, so no Authorization header is sent.');
        break;
      }
      case 'basic': {
        const user = scope.resolve(auth.basicUsername ?? '');
        const pass = scope.resolve(auth.basicPassword ?? '');
        addAuthHeader('Authorization', 'Basic ' + base64Utf8(user + ':' + pass));
        break;
      }
      case 'apikey': {
        const key = scope.resolve(auth.apikeyKey ?? '').trim();
        const value = scope.resolve(auth.apikeyValue ?? '');
        if (!key) {
          warn('The API key name is empty, so the key is not sent.');
        } else if (auth.apikeyIn === 'query') {
          const pieces = splitUrl(url);
          const pair = encodeComponent(key) + '=' + encodeComponent(value);
          pieces.query = pieces.query ? pieces.query + '&' + pair : pair;
          url = joinUrl(pieces);
        } else {
          addAuthHeader(key, value);
        }
        break;
      }
      case 'unsupported':
        warn('{auth} auth is not supported yet: the request is sent without it.', {
          auth: t(authLabel(auth)),
        });
        break;
      default:
        break;
    }
  }

  // 5. Body
  let body: OutBody = { kind: 'none' };
  let contentType: string | null = null;
  const b = draft.body;
  const mode = b?.mode ?? 'none';
  if (NO_BODY_METHODS.includes(method) && mode !== 'none' && settings.disableBodyPruning !== true) {
    warn('The body is not sent with {method}. Turn on “Send body with {method}” to send it.', {
      method,
    });
  } else if (b) {
    switch (mode) {
      case 'raw':
        body = { kind: 'text', text: scope.resolve(b.raw ?? '') };
        contentType = Object.hasOwn(RAW_CONTENT_TYPES, b.language)
          ? RAW_CONTENT_TYPES[b.language]
          : 'text/plain';
        break;
      case 'urlencoded': {
        const text = (b.urlencoded ?? [])
          .filter((r) => r.enabled !== false && r.key)
          .map(
            (r) =>
              encodeComponent(scope.resolve(r.key)) +
              '=' +
              encodeComponent(scope.resolve(r.value ?? '')),
          )
          .join('&');
        body = { kind: 'text', text };
        contentType = 'application/x-www-form-urlencoded';
        break;
      }
      case 'formdata': {
        const parts: MultipartPart[] = [];
        for (const f of b.formdata ?? []) {
          if (f.enabled === false || !f.key) continue;
          const partType = f.contentType ? scope.resolve(f.contentType) : '';
          const name = scope.resolve(f.key);
          if (f.kind === 'file') {
            const files = f.files ?? [];
            if (files.length === 0)
              warn('Form field “{name}” has no file selected.', { name: f.key });
            for (const path of files) {
              const part: MultipartPart = { name, filePath: path };
              if (partType) part.contentType = partType;
              parts.push(part);
            }
          } else {
            const part: MultipartPart = { name, value: scope.resolve(f.value ?? '') };
            if (partType) part.contentType = partType;
            parts.push(part);
          }
        }
        body = { kind: 'multipart', parts };
        const before = headers.length;
        headers = headers.filter(
          (h) =>
            !(
              h.key.toLowerCase() === 'content-type' &&
              /^multipart\/form-data/i.test(h.value) &&
              !/boundary=/i.test(h.value)
            ),
        );
        if (headers.length !== before) {
          warn('Your Content-Type header had no boundary, so the one from the form is used.');
        }
        if (!hasHeader('Content-Type')) {
          auto(
            'Content-Type',
            'multipart/form-data; boundary=' + CALCULATED,
            'Body',
            undefined,
            true,
          );
        }
        break;
      }
      case 'file':
        if (b.file) body = { kind: 'file', path: b.file };
        else warn('No file is selected for the body.');
        break;
      case 'graphql': {
        const varsText = scope.resolve(b.graphqlVariables ?? '').trim();
        let variables: unknown = {};
        if (varsText) {
          try {
            variables = JSON.parse(varsText);
          } catch {
            warn('GraphQL variables are not valid JSON and were not sent.');
            variables = {};
          }
        }
        const query = scope.resolve(b.graphqlQuery ?? '');
        body = { kind: 'text', text: JSON.stringify({ query, variables }) };
        contentType = 'application/json';
        break;
      }
      default:
        break;
    }
  }
  if (contentType && !hasHeader('Content-Type')) {
    headers.push({ key: 'Content-Type', value: contentType });
    auto('Content-Type', contentType, 'Body');
  }

  // 6. Cookies
  const cookies =
    typeof settings.disableCookies === 'boolean' ? !settings.disableCookies : options.cookies;

  // 8. The URL as sent (step 7 previews against it)
  const sentUrl = encodeUrl(url);

  // 7. Headers the transfer adds by itself
  const jar = options.jar ?? [];
  if (cookies && jar.length > 0) {
    const userCookies = headers.filter((h) => sameName(h.key, 'Cookie')).map((h) => h.value);
    const now = Math.floor((options.now ?? Date.now()) / 1000);
    const found = matchingCookies(jar, sentUrl, cookieNamesInHeaders(userCookies), now);
    if (found.length > 0) {
      auto(
        'Cookie',
        found.map((c) => c.name + '=' + c.value).join('; '),
        userCookies.length > 0 ? 'Cookie jar, joined with your Cookie header' : 'Cookie jar',
        undefined,
        true,
      );
    }
  }
  const host = urlHost(url);
  if (host && !hasHeader('Host')) auto('Host', host, 'From URL', undefined, true);
  if (!hasHeader('User-Agent')) auto('User-Agent', options.userAgent, 'Quenderby', undefined, true);
  if (!hasHeader('Accept')) auto('Accept', '*/*', 'Default', undefined, true);
  if (!hasHeader('Accept-Encoding')) {
    auto('Accept-Encoding', 'deflate, gzip', 'Default', undefined, true);
  }
  if ((body.kind === 'text' || body.kind === 'file') && !hasHeader('Content-Length')) {
    auto('Content-Length', CALCULATED, 'Body', undefined, true);
  }

  // 9. Unresolved names
  const texts = [url];
  for (const h of headers) texts.push(h.key, h.value);
  if (body.kind === 'text') texts.push(body.text);
  const unresolved = [...new Set(texts.flatMap((text) => namesIn(text)))];

  // 10. Options
  const request: HttpRequest = {
    method,
    url: sentUrl,
    headers,
    body,
    options: {
      followRedirects:
        typeof settings.followRedirects === 'boolean'
          ? settings.followRedirects
          : options.followRedirects,
      maxRedirects: 10,
      verifyTls: typeof settings.strictSsl === 'boolean' ? settings.strictSsl : options.verifyTls,
      timeoutMs: options.timeoutMs,
      httpVersion: options.httpVersion,
      cookies,
    },
  };
  return { request, autoHeaders, unresolved, warnings };
}
