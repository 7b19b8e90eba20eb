import { NO_BODY_METHODS } from './prepare';
import type { Body, RequestData } from './types';

/** Body modes in the order the body editor offers them, with their UI text keys. */
export const BODY_MODES: readonly { mode: string; label: string }[] = [
  { mode: 'none', label: 'None' },
  { mode: 'raw', label: 'body::Raw' },
  { mode: 'formdata', label: 'Form data' },
  { mode: 'urlencoded', label: 'URL-encoded' },
  { mode: 'file', label: 'Binary file' },
  { mode: 'graphql', label: 'GraphQL' },
];

/** Raw body languages with their labels (proper names, the same in every language). */
export const RAW_LANGUAGES: readonly { language: string; label: string }[] = [
  { language: 'json', label: 'JSON' },
  { language: 'text', label: 'Text' },
  { language: 'xml', label: 'XML' },
  { language: 'html', label: 'HTML' },
  { language: 'javascript', label: 'JavaScript' },
];

export function isNoBodyMethod(method: string): boolean {
  return NO_BODY_METHODS.includes((method || 'GET').toUpperCase());
}

/** The warning case: a body is set on a method that drops it, and the request does not allow it. */
export function bodyIsPruned(doc: Pick<RequestData, 'method' | 'body' | 'settings'>): boolean {
  return (
    isNoBodyMethod(doc.method) &&
    (doc.body?.mode ?? 'none') !== 'none' &&
    doc.settings?.disableBodyPruning !== true
  );
}

/**
 * Applies an edit of the body to a request document. Whoever gives a GET (or another body-less
 * method) a body through the editor means it to be sent, so sending the body is switched on
 * when the request has not decided yet; an explicit "Off" is respected.
 */
export function editBody(doc: RequestData, change: (body: Body) => Body): RequestData {
  const body = change(doc.body);
  if (body === doc.body) return doc;
  const next: RequestData = { ...doc, body };
  const pruning = doc.settings?.disableBodyPruning;
  if (
    isNoBodyMethod(doc.method) &&
    body.mode !== 'none' &&
    (pruning === null || pruning === undefined)
  ) {
    next.settings = { ...doc.settings, disableBodyPruning: true };
  }
  return next;
}
