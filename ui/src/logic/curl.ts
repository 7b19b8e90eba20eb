import { defaultAuth, defaultBody, defaultRequest, row } from './documents';
import { rowsFromUrl, pathVariablesFromUrl } from './params';
import { shellQuote, splitWords } from './shellWords';
import type { Body, FormField, HttpRequest, KeyValue, RequestData, RequestSettings } from './types';
import { encodeComponent } from './url';

/** True when the text is a curl command line (as pasted into the URL field). */
export function looksLikeCurl(text: string): boolean {
  return /^\s*curl(?:\.[eE][xX][eE])?\s/.test(text);
}

// Short options that consume a value (the next word or the rest of their own word).
const VALUE_LETTERS = new Set('XHdFuAebomwxcTErUK');

// Options known to take a value that the request does not use.
const SKIPPED_WITH_VALUE = new Set([
  '-o',
  '--output',
  '-m',
  '--max-time',
  '--connect-timeout',
  '-w',
  '--write-out',
  '-x',
  '--proxy',
  '--retry',
  '-c',
  '--cookie-jar',
  '-T',
  '--upload-file',
  '-E',
  '--cert',
  '--key',
  '--cacert',
  '-r',
  '--range',
  '--resolve',
  '--limit-rate',
  '-U',
  '--proxy-user',
  '-K',
  '--config',
]);

const LONG_WITH_VALUE = new Set([
  '--request',
  '--header',
  '--data',
  '--data-ascii',
  '--data-binary',
  '--data-raw',
  '--json',
  '--data-urlencode',
  '--form',
  '--form-string',
  '--user',
  '--user-agent',
  '--referer',
  '--cookie',
  '--url',
]);

const isLetter = (c: string) => /^[A-Za-z]$/.test(c);

/**
 * Expands a cluster of short options: -XPOST is -X POST, -sSLk is -s -S -L -k, -sH'A: b' is
 * -s -H 'A: b'. A value-taking letter directly followed by its value (-d@file) is split too.
 */
function expandCluster(word: string): string[] {
  if (!word.startsWith('-') || word.startsWith('--') || word.length < 3) return [word];
  const first = word[1];
  if (VALUE_LETTERS.has(first)) return ['-' + first, word.slice(2)];
  if (!isLetter(first) || !isLetter(word[2])) return [word];
  const out: string[] = [];
  for (let i = 1; i < word.length; i++) {
    const letter = word[i];
    out.push('-' + letter);
    if (VALUE_LETTERS.has(letter)) {
      if (i + 1 < word.length) out.push(word.slice(i + 1));
      break;
    }
  }
  return out;
}

function takesValue(option: string): boolean {
  if (SKIPPED_WITH_VALUE.has(option) || LONG_WITH_VALUE.has(option)) return true;
  return option.length === 2 && option[0] === '-' && VALUE_LETTERS.has(option[1]);
}

function stripQuotes(text: string): string {
  return text.length >= 2 && text.startsWith('"') && text.endsWith('"') ? text.slice(1, -1) : text;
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

const FORM_PAIRS = /^[^=&\s]+=[^&]*(?:&[^=&\s]+=[^&]*)*$/;

interface Parsed {
  url: string | null;
  method: string | null;
  headers: KeyValue[];
  data: string[];
  dataFile: string | null;
  json: boolean;
  urlencoded: KeyValue[];
  form: FormField[];
  user: string | null;
  get: boolean;
  head: boolean;
  settings: RequestSettings;
}

function readWords(words: string[]): Parsed {
  const p: Parsed = {
    url: null,
    method: null,
    headers: [],
    data: [],
    dataFile: null,
    json: false,
    urlencoded: [],
    form: [],
    user: null,
    get: false,
    head: false,
    settings: {},
  };
  const list = words.flatMap(expandCluster);
  for (let i = 0; i < list.length; i++) {
    const word = list[i];
    if (!word.startsWith('-') || word === '-') {
      if (p.url === null && word !== '') p.url = word;
      continue;
    }
    const value = takesValue(word) ? (list[++i] ?? '') : '';
    switch (word) {
      case '-X':
      case '--request':
        p.method = value.toUpperCase();
        break;
      case '-H':
      case '--header': {
        if (/^[^:;]+;$/.test(value)) {
          p.headers.push(row(value.slice(0, -1).trim(), ''));
        } else {
          const colon = value.indexOf(':');
          if (colon >= 1)
            p.headers.push(row(value.slice(0, colon).trim(), value.slice(colon + 1).trim()));
        }
        break;
      }
      case '-d':
      case '--data':
      case '--data-ascii':
      case '--data-binary':
        if (value.startsWith('@')) p.dataFile = value.slice(1);
        else p.data.push(value);
        break;
      case '--data-raw':
        p.data.push(value);
        break;
      case '--json':
        p.data.push(value);
        p.json = true;
        break;
      case '--data-urlencode': {
        const [k, v] = splitPair(value);
        p.urlencoded.push(row(k, v));
        break;
      }
      case '-F':
      case '--form': {
        const [name, content] = splitPair(value);
        if (content.startsWith('@')) {
          let path = content.slice(1);
          let contentType = '';
          const typeAt = path.indexOf(';type=');
          if (typeAt >= 0) {
            contentType = path.slice(typeAt + 6);
            path = path.slice(0, typeAt);
          }
          const f: FormField = {
            key: name,
            value: '',
            kind: 'file',
            files: [stripQuotes(path)],
            enabled: true,
          };
          if (contentType) f.contentType = contentType;
          p.form.push(f);
        } else {
          p.form.push({
            key: name,
            value: stripQuotes(content),
            kind: 'text',
            files: [],
            enabled: true,
          });
        }
        break;
      }
      case '--form-string': {
        const [name, content] = splitPair(value);
        p.form.push({ key: name, value: content, kind: 'text', files: [], enabled: true });
        break;
      }
      case '-u':
      case '--user':
        p.user = value;
        break;
      case '-A':
      case '--user-agent':
        p.headers.push(row('User-Agent', value));
        break;
      case '-e':
      case '--referer':
        p.headers.push(row('Referer', value));
        break;
      case '-b':
      case '--cookie':
        if (value.includes('=')) p.headers.push(row('Cookie', value));
        break;
      case '--url':
        p.url = value;
        break;
      case '-G':
      case '--get':
        p.get = true;
        break;
      case '-I':
      case '--head':
        p.head = true;
        break;
      case '-L':
      case '--location':
        p.settings.followRedirects = true;
        break;
      case '-k':
      case '--insecure':
        p.settings.strictSsl = false;
        break;
      default:
        break;
    }
  }
  return p;
}

function buildBody(p: Parsed): Body {
  const body = defaultBody();
  if (p.form.length > 0) return { ...body, mode: 'formdata', formdata: p.form };
  if (p.urlencoded.length > 0) {
    const fromData = p.data.flatMap((piece) =>
      piece
        .split('&')
        .filter((x) => x !== '')
        .map((x) => row(...splitPair(x))),
    );
    return { ...body, mode: 'urlencoded', urlencoded: [...p.urlencoded, ...fromData] };
  }
  if (p.dataFile !== null) return { ...body, mode: 'file', file: p.dataFile };
  if (p.data.length === 0) return body;
  const text = p.data.join('&');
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
      return row(k, decodeFormValue(v));
    });
    return { ...body, mode: 'urlencoded', urlencoded: rows };
  }
  const language = ct.includes('xml') ? 'xml' : ct.includes('html') ? 'html' : 'text';
  return { ...body, mode: 'raw', language, raw: text };
}

/** The request document a curl command describes, or null when it is not one or has no URL. */
export function parseCurl(text: string): RequestData | null {
  if (!looksLikeCurl(text)) return null;
  const p = readWords(splitWords(text).slice(1));
  if (p.url === null) return null;

  let url = p.url;
  let body = defaultBody();
  if (p.get && (p.data.length > 0 || p.urlencoded.length > 0)) {
    const query = [...p.data, ...p.urlencoded.map((r) => `${r.key}=${encodeComponent(r.value)}`)];
    url += (url.includes('?') ? '&' : '?') + query.join('&');
  } else {
    body = buildBody(p);
  }

  const headers = [...p.headers];
  if (p.json && !headers.some((h) => h.key.toLowerCase() === 'content-type')) {
    headers.push(row('Content-Type', 'application/json'));
  }

  const method = p.method || (p.head ? 'HEAD' : body.mode !== 'none' && !p.get ? 'POST' : 'GET');

  let auth = defaultAuth('inherit');
  if (p.user !== null) {
    const [username, password] =
      p.user.indexOf(':') < 0
        ? [p.user, '']
        : [p.user.slice(0, p.user.indexOf(':')), p.user.slice(p.user.indexOf(':') + 1)];
    auth = { ...defaultAuth('basic'), basicUsername: username, basicPassword: password };
  }

  const settings: RequestSettings = { ...p.settings };
  if (body.mode !== 'none' && method === 'GET') settings.disableBodyPruning = true;

  return defaultRequest({
    method,
    url,
    params: rowsFromUrl(url),
    pathVariables: pathVariablesFromUrl(url, []),
    headers,
    body,
    auth,
    settings,
  });
}

// A method outside this set is quoted like any other argument.
const BARE_METHOD = /^[A-Za-z0-9._-]+$/;

function formFilePath(path: string): string {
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
        lines.push('--form ' + shellQuote(`${part.name}=@${formFilePath(part.filePath)}${type}`));
      } else {
        lines.push('--form-string ' + shellQuote(`${part.name}=${part.value ?? ''}`));
      }
    }
  }
  return lines.join(' \\\n  ');
}
