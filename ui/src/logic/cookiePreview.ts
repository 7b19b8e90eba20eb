import type { Cookie } from './types';

/** Cookie names the user already sends in their own Cookie header values. */
export function cookieNamesInHeaders(values: readonly string[]): Set<string> {
  const names = new Set<string>();
  for (const value of values) {
    for (const piece of value.split(';')) {
      const eq = piece.indexOf('=');
      const name = (eq >= 0 ? piece.slice(0, eq) : piece).trim();
      if (name) names.add(name);
    }
  }
  return names;
}

const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]', '::1']);

/**
 * Jar cookies the transfer would send to `url`, longest path first. This only feeds the list of
 * automatic headers; the back end's jar decides what is really sent.
 */
export function matchingCookies(
  jar: readonly Cookie[],
  url: string,
  excluded: ReadonlySet<string>,
  nowSeconds: number,
): Cookie[] {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return [];
  }
  const host = parsed.hostname.toLowerCase();
  const path = parsed.pathname || '/';
  const secureOk = parsed.protocol === 'https:' || LOCAL_HOSTS.has(host);
  const matches = jar.filter((c) => {
    if (c.expires > 0 && c.expires <= nowSeconds) return false;
    if (excluded.has(c.name)) return false;
    const domain = c.domain.replace(/^\.+/, '').toLowerCase();
    if (host !== domain && !(c.includeSubdomains && host.endsWith('.' + domain))) return false;
    const cp = c.path || '/';
    if (path !== cp) {
      if (!path.startsWith(cp)) return false;
      if (!cp.endsWith('/') && path[cp.length] !== '/') return false;
    }
    if (c.secure && !secureOk) return false;
    return true;
  });
  // Array.prototype.sort is stable, so equal paths keep the jar's order.
  return matches.sort((a, b) => (b.path || '/').length - (a.path || '/').length);
}
