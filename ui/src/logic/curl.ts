import { t, type Params } from '../i18n';
import { CURL_SHORT_OPTIONS, CURL_VALUE_OPTIONS } from './curlOptions';
import { defaultAuth, defaultBody, defaultRequest, row } from './documents';
import { rowsFromUrl, pathVariablesFromUrl } from './params';
import { shellQuote, splitCommand } from './shellWords';
import type { Body, FormField, HttpRequest, KeyValue, RequestData, RequestSettings } from './types';

/** True when the text is a curl command line (as pasted into the URL field). */
export function looksLikeCurl(text: string): boolean {
  return /^\s*curl(?:\.[eE][xX][eE])?\s/.test(text);
}

/** Something of the pasted command the request could not take, to be shown on paste. */
export interface CurlWarning {
  key: string;
  params?: Params;
  text: string;
}

export interface ParsedCurl {
  request: RequestData;
  warnings: CurlWarning[];
}

const takesValueLetter = (c: string) =>
  Object.hasOwn(CURL_SHORT_OPTIONS, c) && CURL_VALUE_OPTIONS.has(CURL_SHORT_OPTIONS[c]);

/**
 * The options of one word, by long name: "--header" is ["--header"], -XPOST is ["--request",
 * "POST"], -sSLk is four options, -sH'A: b' is ["--silent", "--header", "A: b"]. A letter that is
 * no curl option stays as written and is ignored.
 */
function expandWord(word: string): string[] {
  if (word.startsWith('--') || !word.startsWith('-') || word.length < 2) return [word];
  const out: string[] = [];
  for (let i = 1; i < word.length; i++) {
    const letter = word[i];
    out.push(
      Object.hasOwn(CURL_SHORT_OPTIONS, letter) ? '--' + CURL_SHORT_OPTIONS[letter] : '-' + letter,
    );
    if (takesValueLetter(letter)) {
      if (i + 1 < word.length) out.push(word.slice(i + 1));
      break;
    }
  }
  return out;
}

function takesValue(option: string): boolean {
  return option.startsWith('--') && CURL_VALUE_OPTIONS.has(option.slice(2));
}

function splitPair(text: string): [string, string] {
  const eq = text.indexOf('=');
  return eq < 0 ? [text, ''] : [text.slice(0, eq), text.slice(eq + 1)];
}

function decodeFormValue(value: string): string {
  const spaced = value.replace(/\+/g, ' ');
  try {
    return decodeURIComponent(spaced);
  } catch {
    return value;
  }
}

// What curl's --data-urlencode and --url-query make of a value: unreserved characters stay, a
// space becomes "+", every other byte is percent-encoded.
function curlEncode(text: string): string {
  let out = '';
  for (const byte of new TextEncoder().encode(text)) {
    const c = String.fromCharCode(byte);
    if (/[A-Za-z0-9\-._~]/.test(c)) out += c;
    else if (c === ' ') out += '+';
    else out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

const FORM_PAIRS = /^[^=&\s]+=[^&]*(?:&[^=&\s]+=[^&]*)*$/;

// Parameters curl reads after a form field's content; "type=" may carry MIME parameters of its
// own ("type=text/plain; charset=utf-8"), so only these names end it.
const FORM_PARAMETER = /;\s*(?=(?:type|filename|headers|encoder)=)/;

/** A -F content: the value (or "@path") and the content type from its ";type=" parameter. */
function formContent(content: string): { value: string; contentType: string } {
  let value: string;
  let params: string;
  const file = content.startsWith('@') ? '@' : '';
  const body = content.slice(file.length);
  if (body.startsWith('"')) {
    // A quoted value may hold ";"; a backslash escapes the next character.
    let i = 1;
    value = '';
    while (i < body.length && body[i] !== '"') {
      if (body[i] === '\\' && i + 1 < body.length) i++;
      value += body[i++];
    }
    params = body.slice(i + 1);
  } else {
    const semi = body.indexOf(';');
    value = semi < 0 ? body : body.slice(0, semi);
    params = semi < 0 ? '' : body.slice(semi);
  }
  let contentType = '';
  for (const param of params.split(FORM_PARAMETER)) {
    const m = /^;?\s*type=(.*)$/s.exec(param);
    if (m) contentType = m[1].trim();
  }
  return { value: file + value, contentType };
}

// Auth curl would negotiate or sign itself; the workspace has no such auth types.
const OTHER_AUTH = new Set(['digest', 'ntlm', 'ntlm-wb', 'negotiate', 'anyauth', 'aws-sigv4']);

interface DataPiece {
  text: string;
  /** What joins it to the piece before: "&" for --data and friends, nothing for --json. */
  joiner: string;
}

interface Parsed {
  url: string | null;
  query: string[];
  method: string | null;
  headers: KeyValue[];
  data: DataPiece[];
  dataFile: string | null;
  json: boolean;
  urlencoded: KeyValue[];
  form: FormField[];
  user: string | null;
  otherAuth: string | null;
  get: boolean;
  head: boolean;
  settings: RequestSettings;
  warnings: CurlWarning[];
}

function warning(key: string, params?: Params): CurlWarning {
  return params ? { key, params, text: t(key, params) } : { key, text: t(key) };
}

function readWords(words: string[]): Parsed {
  const p: Parsed = {
    url: null,
    query: [],
    method: null,
    headers: [],
    data: [],
    dataFile: null,
    json: false,
    urlencoded: [],
    form: [],
    user: null,
    otherAuth: null,
    get: false,
    head: false,
    settings: {},
    warnings: [],
  };
  const list = words.flatMap(expandWord);
  for (let i = 0; i < list.length; i++) {
    const word = list[i];
    if (!word.startsWith('-') || word === '-') {
      if (p.url === null && word !== '') p.url = word;
      continue;
    }
    const value = takesValue(word) ? (list[++i] ?? '') : '';
    const name = word.slice(2);
    if (OTHER_AUTH.has(name)) p.otherAuth = name;
    switch (name) {
      case 'request':
        p.method = value.toUpperCase();
        break;
      case 'header': {
        if (/^[^:;]+;$/.test(value)) {
          p.headers.push(row(value.slice(0, -1).trim(), ''));
        } else {
          const colon = value.indexOf(':');
          if (colon >= 1)
            p.headers.push(row(value.slice(0, colon).trim(), value.slice(colon + 1).trim()));
        }
        break;
      }
      case 'data':
      case 'data-ascii':
      case 'data-binary':
        if (value.startsWith('@')) p.dataFile = value.slice(1);
        else p.data.push({ text: value, joiner: '&' });
        break;
      case 'data-raw':
        p.data.push({ text: value, joiner: '&' });
        break;
      case 'json':
        p.data.push({ text: value, joiner: '' });
        p.json = true;
        break;
      case 'data-urlencode': {
        const [k, v] = splitPair(value);
        p.urlencoded.push(row(k, v));
        break;
      }
      case 'url-query':
        if (value.startsWith('+')) {
          p.query.push(value.slice(1));
        } else if (/^[^=]*@/.test(value)) {
          p.warnings.push(
            warning('“{option}” reads a file, so it was left out.', {
              option: `--url-query ${value}`,
            }),
          );
        } else {
          const eq = value.indexOf('=');
          p.query.push(
            eq < 0
              ? curlEncode(value)
              : value.slice(0, eq + (eq > 0 ? 1 : 0)) + curlEncode(value.slice(eq + 1)),
          );
        }
        break;
      case 'form': {
        const [key, content] = splitPair(value);
        const { value: text, contentType } = formContent(content);
        const f: FormField = text.startsWith('@')
          ? { key, value: '', kind: 'file', files: [text.slice(1)], enabled: true }
          : { key, value: text, kind: 'text', files: [], enabled: true };
        if (contentType) f.contentType = contentType;
        p.form.push(f);
        break;
      }
      case 'form-string': {
        const [key, content] = splitPair(value);
        p.form.push({ key, value: content, kind: 'text', files: [], enabled: true });
        break;
      }
      case 'user':
        p.user = value;
        break;
      case 'user-agent':
        p.headers.push(row('User-Agent', value));
        break;
      case 'referer':
        p.headers.push(row('Referer', value));
        break;
      case 'cookie':
        if (value.includes('=')) p.headers.push(row('Cookie', value));
        break;
      case 'url':
        // An empty --url names no URL.
        if (value !== '') p.url = value;
        break;
      case 'get':
        p.get = true;
        break;
      case 'head':
        p.head = true;
        break;
      case 'location':
        p.settings.followRedirects = true;
        break;
      case 'insecure':
        p.settings.strictSsl = false;
        break;
      default:
        break;
    }
  }
  return p;
}

function dataText(pieces: DataPiece[]): string {
  return pieces.map((piece, i) => (i === 0 ? '' : piece.joiner) + piece.text).join('');
}

function buildBody(p: Parsed): Body {
  const body = defaultBody();
  if (p.form.length > 0) return { ...body, mode: 'formdata', formdata: p.form };
  if (p.urlencoded.length > 0) {
    const fromData = p.data.flatMap((piece) =>
      piece.text
        .split('&')
        .filter((x) => x !== '')
        .map((x) => row(...splitPair(x))),
    );
    return { ...body, mode: 'urlencoded', urlencoded: [...p.urlencoded, ...fromData] };
  }
  if (p.dataFile !== null) return { ...body, mode: 'file', file: p.dataFile };
  if (p.data.length === 0) return body;
  const text = dataText(p.data);
  const trimmed = text.trim();
  const ct = (
    p.headers.find((h) => h.key.toLowerCase() === 'content-type')?.value ?? ''
  ).toLowerCase();
  if (p.json || ct.includes('json') || trimmed.startsWith('{') || trimmed.startsWith('[')) {
    return { ...body, mode: 'raw', language: 'json', raw: text };
  }
  if ((ct === '' || ct.includes('x-www-form-urlencoded')) && FORM_PAIRS.test(trimmed)) {
    const rows = trimmed.split('&').map((pair) => {
      const [k, v] = splitPair(pair);
      return row(decodeFormValue(k), decodeFormValue(v));
    });
    return { ...body, mode: 'urlencoded', urlencoded: rows };
  }
  const language = ct.includes('xml') ? 'xml' : ct.includes('html') ? 'html' : 'text';
  return { ...body, mode: 'raw', language, raw: text };
}

function appendQuery(url: string, pieces: string[]): string {
  if (pieces.length === 0) return url;
  const hash = url.indexOf('#');
  const [base, fragment] = hash < 0 ? [url, ''] : [url.slice(0, hash), url.slice(hash)];
  return base + (base.includes('?') ? '&' : '?') + pieces.join('&') + fragment;
}

/**
 * The request document a curl command describes with what of it could not be kept, or null when
 * the text is not a curl command or names no URL.
 */
export function parseCurlCommand(text: string): ParsedCurl | null {
  if (!looksLikeCurl(text)) return null;
  const split = splitCommand(text);
  const p = readWords(split.words.slice(1));
  if (p.url === null) return null;
  const warnings = [...p.warnings];
  if (split.endedBy !== null) {
    warnings.push(
      warning('Only the curl command was imported: what follows “{operator}” was ignored.', {
        operator: split.endedBy,
      }),
    );
  }

  let url = appendQuery(p.url, p.query);
  let body = defaultBody();
  if (p.get && (p.data.length > 0 || p.urlencoded.length > 0)) {
    const query = [
      ...(p.data.length > 0 ? [dataText(p.data)] : []),
      ...p.urlencoded.map((r) => `${r.key}=${curlEncode(r.value)}`),
    ];
    url = appendQuery(url, query);
  } else {
    body = buildBody(p);
  }

  const headers = [...p.headers];
  const hasHeader = (name: string) => headers.some((h) => h.key.toLowerCase() === name);
  if (p.json && !hasHeader('content-type')) headers.push(row('Content-Type', 'application/json'));
  if (p.json && !hasHeader('accept')) headers.push(row('Accept', 'application/json'));

  const method = p.method || (p.head ? 'HEAD' : body.mode !== 'none' && !p.get ? 'POST' : 'GET');

  let auth = defaultAuth('inherit');
  let description = '';
  if (p.user !== null) {
    const colon = p.user.indexOf(':');
    const [username, password] =
      colon < 0 ? [p.user, ''] : [p.user.slice(0, colon), p.user.slice(colon + 1)];
    if (p.otherAuth === null) {
      auth = { ...defaultAuth('basic'), basicUsername: username, basicPassword: password };
    } else {
      // Sending these as Basic auth would hand the password to the server in the clear.
      auth = defaultAuth('none');
      const w = warning(
        'The command uses --{option} auth, which Quenderby cannot send, so the request has no auth. User name: “{user}”, password: “{password}”.',
        { option: p.otherAuth, user: username, password },
      );
      warnings.push(w);
      description = w.text;
    }
  }

  const settings: RequestSettings = { ...p.settings };
  if (body.mode !== 'none' && method === 'GET') settings.disableBodyPruning = true;

  const request = defaultRequest({
    method,
    url,
    params: rowsFromUrl(url),
    pathVariables: pathVariablesFromUrl(url, []),
    headers,
    body,
    auth,
    settings,
    description,
  });
  return { request, warnings };
}

/** The request document a curl command describes, or null when it is not one or has no URL. */
export function parseCurl(text: string): RequestData | null {
  return parseCurlCommand(text)?.request ?? null;
}

// A method outside this set is quoted like any other argument.
const BARE_METHOD = /^[A-Za-z0-9._-]+$/;

function formQuoted(path: string): string {
  return '"' + path.replace(/["\\]/g, (c) => '\\' + c) + '"';
}

/**
 * A curl command for a prepared request: exactly its method, URL, headers and body, without the
 * headers the transfer adds by itself.
 */
export function generateCurl(
  request: HttpRequest,
  flags: { followRedirects: boolean; insecure: boolean },
): string {
  const method = request.method;
  const hasBody = request.body.kind !== 'none';
  const first = ['curl'];
  if (flags.followRedirects) first.push('--location');
  if (flags.insecure) first.push('--insecure');
  if (method === 'HEAD') {
    first.push('--head');
  } else if (!((method === 'GET' && !hasBody) || (method === 'POST' && hasBody))) {
    first.push('--request', BARE_METHOD.test(method) ? method : shellQuote(method));
  }
  first.push(shellQuote(request.url));

  const lines = [first.join(' ')];
  for (const h of request.headers) {
    lines.push('--header ' + shellQuote(h.value === '' ? `${h.key};` : `${h.key}: ${h.value}`));
  }
  const body = request.body;
  const hasContentType = request.headers.some((h) => h.key.trim().toLowerCase() === 'content-type');
  if ((body.kind === 'text' || body.kind === 'file') && !hasContentType) {
    // curl would add its form content type to --data; the app sends none.
    lines.push('--header ' + shellQuote('Content-Type:'));
  }
  if (body.kind === 'text') {
    lines.push('--data-raw ' + shellQuote(body.text));
  } else if (body.kind === 'file') {
    lines.push('--data-binary ' + shellQuote('@' + body.path));
  } else if (body.kind === 'multipart') {
    for (const part of body.parts) {
      if (part.filePath !== undefined) {
        const type = part.contentType ? `;type=${part.contentType}` : '';
        lines.push('--form ' + shellQuote(`${part.name}=@${formQuoted(part.filePath)}${type}`));
      } else if (part.contentType) {
        // --form-string takes no ";type="; a quoted -F value is taken literally as well.
        const value = formQuoted(part.value ?? '');
        lines.push('--form ' + shellQuote(`${part.name}=${value};type=${part.contentType}`));
      } else {
        lines.push('--form-string ' + shellQuote(`${part.name}=${part.value ?? ''}`));
      }
    }
  }
  return lines.join(' \\\n  ');
}
