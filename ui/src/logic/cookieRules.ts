import type { Cookie, CookieKey } from './types';

/** How far ahead a session cookie moved to "On a date" expires: one week, in seconds. */
export const NEW_EXPIRY_SECONDS = 604_800;

/** A domain as the user reads it: the jar stores ".example.com" for subdomain cookies. */
export function bareDomain(domain: string): string {
  return domain.replace(/^\.+/, '');
}

/** A dated cookie whose time has come is gone, even if the jar has not removed it yet. */
export function isExpired(cookie: Pick<Cookie, 'expires'>, nowSeconds: number): boolean {
  return cookie.expires > 0 && cookie.expires <= nowSeconds;
}

export function liveCookies(cookies: readonly Cookie[], nowSeconds: number): Cookie[] {
  return cookies.filter((c) => !isExpired(c, nowSeconds));
}

export interface DomainCount {
  domain: string;
  count: number;
}

/**
 * Every domain of the jar with its number of cookies, in the locale's order. A pre-selected
 * domain (the host of a response) is listed even without cookies, so the user sees it has none.
 */
export function domainCounts(
  cookies: readonly Cookie[],
  preselected: string | null,
  compare: (a: string, b: string) => number,
): DomainCount[] {
  const counts = new Map<string, number>();
  for (const c of cookies) {
    const domain = bareDomain(c.domain);
    counts.set(domain, (counts.get(domain) ?? 0) + 1);
  }
  if (preselected !== null) {
    const domain = bareDomain(preselected);
    if (domain && !counts.has(domain)) counts.set(domain, 0);
  }
  return [...counts]
    .map(([domain, count]) => ({ domain, count }))
    .sort((a, b) => compare(a.domain, b.domain));
}

/** The cookies of the chosen domain (all when none) that match the filter text. */
export function filterCookies(
  cookies: readonly Cookie[],
  domain: string | null,
  filter: string,
): Cookie[] {
  const needle = filter.trim().toLowerCase();
  const chosen = domain === null ? null : bareDomain(domain);
  return cookies.filter((c) => {
    if (chosen !== null && bareDomain(c.domain) !== chosen) return false;
    if (!needle) return true;
    return (
      c.name.toLowerCase().includes(needle) ||
      c.value.toLowerCase().includes(needle) ||
      c.domain.toLowerCase().includes(needle)
    );
  });
}

export function keyOf(cookie: Pick<Cookie, 'domain' | 'path' | 'name'>): CookieKey {
  return { domain: cookie.domain, path: cookie.path, name: cookie.name };
}

/** What "Add cookie" starts from: the chosen domain, the whole site, a session cookie. */
export function blankCookie(domain: string | null): Cookie {
  return {
    domain: domain === null ? '' : bareDomain(domain),
    includeSubdomains: false,
    path: '/',
    secure: false,
    expires: 0,
    name: '',
    value: '',
    httpOnly: false,
  };
}

/**
 * The cookie as it goes to the jar from the form, or null when the domain or the name is empty.
 * The domain loses its leading dots: "And subdomains" is what says whether subdomains get it.
 */
export function cookieToSave(draft: Cookie): Cookie | null {
  const domain = bareDomain(draft.domain.trim());
  const name = draft.name.trim();
  if (!domain || !name) return null;
  return { ...draft, domain, name };
}

/** The expiry a session cookie gets when the user switches it to a date. */
export function datedExpiry(cookie: Pick<Cookie, 'expires'>, nowSeconds: number): number {
  return cookie.expires > 0 ? cookie.expires : Math.floor(nowSeconds) + NEW_EXPIRY_SECONDS;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** Seconds since the epoch as a local date-and-time field's value, to the minute. */
export function toLocalInput(seconds: number): string {
  const d = new Date(seconds * 1000);
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}` +
    `T${pad(d.getHours())}:${pad(d.getMinutes())}`
  );
}

const LOCAL_INPUT = /^(\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/;

/** A local date-and-time field's value as seconds since the epoch; null when unreadable. */
export function fromLocalInput(text: string): number | null {
  const m = LOCAL_INPUT.exec(text.trim());
  if (!m) return null;
  const [year, month, day, hour, minute, second] = m.slice(1).map((p) => Number(p ?? 0));
  const d = new Date(year, month - 1, day, hour, minute, second);
  // Reject dates the calendar rolled over (31 February becomes 3 March).
  if (d.getMonth() !== month - 1 || d.getDate() !== day) return null;
  const ms = d.getTime();
  return Number.isFinite(ms) && ms > 0 ? Math.floor(ms / 1000) : null;
}
