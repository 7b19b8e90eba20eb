/** A URL text cut into base, query and fragment; null means the piece is absent. */
export interface UrlPieces {
  base: string;
  query: string | null;
  fragment: string | null;
}

export function splitUrl(url: string): UrlPieces {
  const q = url.indexOf('?');
  const h = url.indexOf('#');
  if (q < 0 || (h >= 0 && h < q)) {
    if (h < 0) return { base: url, query: null, fragment: null };
    return { base: url.slice(0, h), query: null, fragment: url.slice(h + 1) };
  }
  const rest = url.slice(q + 1);
  const h2 = rest.indexOf('#');
  return {
    base: url.slice(0, q),
    query: h2 < 0 ? rest : rest.slice(0, h2),
    fragment: h2 < 0 ? null : rest.slice(h2 + 1),
  };
}

export function joinUrl(p: UrlPieces): string {
  let out = p.base;
  if (p.query !== null) out += '?' + p.query;
  if (p.fragment !== null) out += '#' + p.fragment;
  return out;
}

/** Index in `base` where its path starts, or -1 when it has none. */
export function pathStart(base: string): number {
  const scheme = base.indexOf('://');
  return scheme >= 0 ? base.indexOf('/', scheme + 3) : base.indexOf('/');
}

/** Host of a URL (with any port): after "://" when present, up to the first "/". */
export function urlHost(url: string): string {
  const { base } = splitUrl(url);
  const scheme = base.indexOf('://');
  const rest = scheme >= 0 ? base.slice(scheme + 3) : base;
  const slash = rest.indexOf('/');
  return slash >= 0 ? rest.slice(0, slash) : rest;
}

const PATH_VARIABLE = /^:([A-Za-z0-9_-]+)$/;

/**
 * Rewrites each `:name` path segment of the base through `replace`; `undefined` keeps the
 * segment as written. The query and fragment are never touched.
 */
export function mapPathVariables(
  url: string,
  replace: (name: string) => string | undefined,
): string {
  const pieces = splitUrl(url);
  const start = pathStart(pieces.base);
  if (start < 0) return url;
  const path = pieces.base.slice(start);
  const mapped = path
    .split('/')
    .map((segment) => {
      const m = PATH_VARIABLE.exec(segment);
      if (!m) return segment;
      return replace(m[1]) ?? segment;
    })
    .join('/');
  return joinUrl({ ...pieces, base: pieces.base.slice(0, start) + mapped });
}

/** Path-variable names of a URL, each once, in order. */
export function pathVariableNames(url: string): string[] {
  const names: string[] = [];
  mapPathVariables(url, (name) => {
    if (!names.includes(name)) names.push(name);
    return undefined;
  });
  return names;
}

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:\/\//;

export function hasScheme(url: string): boolean {
  return SCHEME.test(url);
}

/** The URL without a leading scheme and "://", for display. */
export function stripScheme(url: string): string {
  return url.replace(SCHEME, '');
}

const encoder = new TextEncoder();

function escapeBytes(text: string): string {
  let out = '';
  for (const byte of encoder.encode(text)) {
    out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

// Characters a URL may carry as they are; "%" is among them so existing escapes survive.
const URL_SAFE = /[A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=%]/;

/** Percent-encodes (UTF-8) every character a URL may not carry as it is. */
export function encodeUrl(url: string): string {
  let out = '';
  for (const ch of url) out += URL_SAFE.test(ch) ? ch : escapeBytes(ch);
  return out;
}

const COMPONENT_SAFE = /[A-Za-z0-9\-_.!~*'()]/;

/**
 * Like encodeURIComponent, but a lone surrogate (possible in pasted text) becomes the encoding of
 * U+FFFD instead of throwing.
 */
export function encodeComponent(text: string): string {
  let out = '';
  for (const ch of text) out += COMPONENT_SAFE.test(ch) ? ch : escapeBytes(ch);
  return out;
}
