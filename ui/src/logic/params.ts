import { row } from './documents';
import type { KeyValue, RequestData } from './types';
import { joinUrl, pathVariableNames, splitUrl } from './url';

// The URL text and the Params table are two views of one query; both directions work on raw
// text, nothing is decoded or encoded.

/** Enabled rows from the query of a URL. */
export function rowsFromUrl(url: string): KeyValue[] {
  const { query } = splitUrl(url);
  if (query === null) return [];
  return query
    .split('&')
    .filter((piece) => piece !== '')
    .map((piece) => {
      const eq = piece.indexOf('=');
      return eq < 0 ? row(piece, '') : row(piece.slice(0, eq), piece.slice(eq + 1));
    });
}

/**
 * The Params table after the URL was edited: the URL's rows replace the enabled rows, keeping
 * descriptions by key, and disabled rows stay where they were.
 */
export function paramsFromUrl(url: string, old: readonly KeyValue[]): KeyValue[] {
  const oldEnabled = old.filter((r) => r.enabled !== false);
  const next: KeyValue[] = rowsFromUrl(url).map((r, i) => {
    const same =
      oldEnabled[i]?.key === r.key ? oldEnabled[i] : oldEnabled.find((o) => o.key === r.key);
    return same?.description ? { ...r, description: same.description } : r;
  });
  old.forEach((r, i) => {
    if (r.enabled !== false) return;
    if (i <= next.length) next.splice(i, 0, r);
    else next.push(r);
  });
  return next;
}

/** The URL after the Params table was edited. */
export function urlFromParams(url: string, params: readonly KeyValue[]): string {
  const query = params
    .filter((r) => r.enabled !== false && (r.key || r.value))
    .map((r) => (r.value ? `${r.key}=${r.value}` : r.key))
    .join('&');
  return joinUrl({ ...splitUrl(url), query: query === '' ? null : query });
}

/**
 * Path-variable rows for a URL. The rows are only rebuilt when the names changed, so values and
 * descriptions survive unrelated edits.
 */
export function pathVariablesFromUrl(url: string, old: readonly KeyValue[]): KeyValue[] {
  const names = pathVariableNames(url);
  if (names.length === old.length && names.every((n, i) => old[i].key === n)) return [...old];
  return names.map((n) => old.find((r) => r.key === n) ?? row(n, ''));
}

/** The draft with a new URL, its Params and path variables kept in step. */
export function withUrl(draft: RequestData, url: string): RequestData {
  return {
    ...draft,
    url,
    params: paramsFromUrl(url, draft.params ?? []),
    pathVariables: pathVariablesFromUrl(url, draft.pathVariables ?? []),
  };
}

/** The draft with a new Params table, the URL's query rewritten from it. */
export function withParams(draft: RequestData, params: KeyValue[]): RequestData {
  return { ...draft, params, url: urlFromParams(draft.url ?? '', params) };
}
