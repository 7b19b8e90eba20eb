/** A cookie as a response's Set-Cookie header describes it. */
export interface ResponseCookie {
  name: string;
  value: string;
  /** Without leading dots, lower-cased; empty when the header names none. */
  domain: string;
  /** Empty when the header names none. */
  path: string;
  /** Seconds since the epoch; 0 means already expired; null for a session cookie. */
  expires: number | null;
  secure: boolean;
  httpOnly: boolean;
  sameSite: string | null;
}

function splitAt(text: string, sep: string): [string, string | null] {
  const at = text.indexOf(sep);
  return at < 0 ? [text, null] : [text.slice(0, at), text.slice(at + 1)];
}

/** Reads one Set-Cookie value; null when it names nothing. */
export function parseSetCookie(
  header: string,
  nowSeconds: number = Math.floor(Date.now() / 1000),
): ResponseCookie | null {
  const [first, ...attributes] = header.split(';');
  const [rawName, rawValue] = splitAt(first, '=');
  const name = rawValue === null ? '' : rawName.trim();
  const value = (rawValue === null ? rawName : rawValue).trim();
  if (!name && !value) return null;

  const cookie: ResponseCookie = {
    name,
    value,
    domain: '',
    path: '',
    expires: null,
    secure: false,
    httpOnly: false,
    sameSite: null,
  };
  let maxAge: number | null = null;
  for (const attribute of attributes) {
    const [rawKey, rawVal] = splitAt(attribute, '=');
    const key = rawKey.trim().toLowerCase();
    const val = (rawVal ?? '').trim();
    switch (key) {
      case 'domain':
        if (val) cookie.domain = val.replace(/^\.+/, '').toLowerCase();
        break;
      case 'path':
        if (val.startsWith('/')) cookie.path = val;
        break;
      case 'expires': {
        const ms = Date.parse(val);
        if (!Number.isNaN(ms)) cookie.expires = Math.floor(ms / 1000);
        break;
      }
      case 'max-age':
        if (/^-?\d+$/.test(val)) maxAge = Number(val);
        break;
      case 'secure':
        cookie.secure = true;
        break;
      case 'httponly':
        cookie.httpOnly = true;
        break;
      case 'samesite':
        cookie.sameSite = val || null;
        break;
      default:
        break;
    }
  }
  if (maxAge !== null) cookie.expires = maxAge <= 0 ? 0 : nowSeconds + maxAge;
  return cookie;
}

/** The readable cookies of a response's Set-Cookie headers, in order. */
export function responseCookies(
  headers: readonly (readonly [string, string])[],
  nowSeconds?: number,
): ResponseCookie[] {
  const out: ResponseCookie[] = [];
  for (const [name, value] of headers) {
    if (name.toLowerCase() !== 'set-cookie') continue;
    const c = parseSetCookie(value, nowSeconds);
    if (c) out.push(c);
  }
  return out;
}
