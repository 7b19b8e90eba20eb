import { Trash2 } from 'lucide-react';
import { dateLocale, t } from '../../i18n';
import { bareDomain } from '../../logic/cookieRules';
import { shortDate } from '../../logic/format';
import type { Cookie } from '../../logic/types';

export interface CookieTableProps {
  cookies: Cookie[];
  onOpen: (cookie: Cookie) => void;
  onDelete: (cookie: Cookie) => void;
}

function expiryTitle(seconds: number): string {
  return new Date(seconds * 1000).toLocaleString(dateLocale(), {
    dateStyle: 'medium',
    timeStyle: 'short',
  });
}

/** The shown cookies; a click on a row edits it, the bin deletes it. */
export function CookieTable({ cookies, onOpen, onDelete }: CookieTableProps) {
  return (
    <div className="cookie-table-scroll">
      <table className="cookie-table">
        <thead>
          <tr>
            <th>{t('cookie::Name')}</th>
            <th>{t('Value')}</th>
            <th>{t('Domain')}</th>
            <th>{t('Path')}</th>
            <th>{t('Expires')}</th>
            <th aria-label={t('Delete')} />
          </tr>
        </thead>
        <tbody>
          {cookies.map((c) => {
            const domain = bareDomain(c.domain);
            return (
              <tr
                key={`${c.domain}\n${c.path}\n${c.name}`}
                className="cookie-row"
                tabIndex={0}
                onClick={() => onOpen(c)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter' && e.target === e.currentTarget) onOpen(c);
                }}
              >
                <td className="cookie-name mono">{c.name}</td>
                <td className="cookie-value mono" title={c.value}>
                  {c.value}
                </td>
                <td
                  className="cookie-domain-cell"
                  title={
                    c.includeSubdomains ? `${domain} — ${t('Also sent to subdomains')}` : domain
                  }
                >
                  {domain}
                  {c.includeSubdomains && <span className="cookie-sub">+</span>}
                </td>
                <td className="mono">{c.path}</td>
                <td title={c.expires === 0 ? undefined : expiryTitle(c.expires)}>
                  {c.expires === 0 ? (
                    <span className="muted">{t('Session')}</span>
                  ) : (
                    shortDate(c.expires * 1000)
                  )}
                </td>
                <td className="cookie-flags">
                  {c.secure && <span className="cookie-flag">Secure</span>}
                  {c.httpOnly && <span className="cookie-flag">HttpOnly</span>}
                  <button
                    type="button"
                    className="icon-btn sm cookie-delete"
                    title={t('Delete')}
                    aria-label={t('Delete')}
                    onClick={(e) => {
                      e.stopPropagation();
                      onDelete(c);
                    }}
                  >
                    <Trash2 size={14} aria-hidden="true" />
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
