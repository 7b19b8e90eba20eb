import { Cookie as CookieIcon } from 'lucide-react';
import { t } from '../../i18n';
import { dateTime, shortDate } from '../../logic/format';
import type { ResponseCookie } from '../../logic/setCookie';
import type { ResponseMeta } from '../../logic/types';
import { uiStore } from '../../stores/ui';

/** The host of a URL, or null when it does not parse. */
function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname || null;
  } catch {
    return null;
  }
}

function expiryText(cookie: ResponseCookie, nowSeconds: number): { text: string; title?: string } {
  if (cookie.expires === null) return { text: t('Session') };
  if (cookie.expires <= nowSeconds) return { text: t('Deleted') };
  const ms = cookie.expires * 1000;
  return { text: shortDate(ms), title: dateTime(ms) };
}

function jarNote(jar: ResponseMeta['jar']): string {
  if (jar === null) return t('The cookie jar was off for this request: nothing was saved.');
  if (jar.saved > 0 || jar.removed > 0)
    return t('Cookie jar: {saved} saved, {removed} removed.', jar);
  return t('Cookies set by this response.');
}

/** The cookies this response set, read from its Set-Cookie headers. */
export function CookiesPanel({ meta, cookies }: { meta: ResponseMeta; cookies: ResponseCookie[] }) {
  const host = hostOf(meta.url);
  const now = Math.floor(Date.now() / 1000);
  return (
    <div className="resp-scroll">
      <div className="resp-note">
        <span>{jarNote(meta.jar)}</span>
        <button
          type="button"
          className="link-button"
          onClick={() => uiStore.getState().set({ cookies: { domain: host } })}
        >
          {t('Manage cookies…')}
        </button>
      </div>
      {cookies.length === 0 ? (
        <div className="empty-state">
          <CookieIcon size={22} aria-hidden="true" />
          <div className="empty-state-title">{t('No cookies in this response')}</div>
          <div className="empty-state-text">
            {t('The server did not send a Set-Cookie header.')}
          </div>
        </div>
      ) : (
        <table className="resp-table">
          <thead>
            <tr>
              <th>{t('Name')}</th>
              <th>{t('Value')}</th>
              <th>{t('Domain')}</th>
              <th>{t('Path')}</th>
              <th>{t('Expires')}</th>
              <th aria-label={t('Flags')} />
            </tr>
          </thead>
          <tbody>
            {cookies.map((cookie, i) => {
              const expiry = expiryText(cookie, now);
              const flags = [
                cookie.secure ? 'Secure' : '',
                cookie.httpOnly ? 'HttpOnly' : '',
                cookie.sameSite ? `SameSite=${cookie.sameSite}` : '',
              ].filter(Boolean);
              return (
                <tr key={i}>
                  <td className="mono">{cookie.name}</td>
                  <td className="mono resp-cookie-value">{cookie.value}</td>
                  <td className="mono">{cookie.domain || host || ''}</td>
                  <td className="mono">{cookie.path || '/'}</td>
                  <td title={expiry.title}>{expiry.text}</td>
                  <td>
                    {flags.map((flag) => (
                      <span key={flag} className="flag-chip">
                        {flag}
                      </span>
                    ))}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
