import { AlertTriangle, Ban } from 'lucide-react';
import { mark, t } from '../../i18n';
import type { HttpError } from '../../logic/types';
import { formatDuration } from '../../logic/format';
import { ConnectionLog } from './ConnectionLog';
import { LayoutSwitch } from './LayoutSwitch';
import { StatusPill } from './StatusPill';
import { TimingsChart } from './TimingsChart';

const CARDS: Record<string, { title: string; hint?: string }> = {
  cancelled: { title: mark('Request cancelled') },
  timeout: {
    title: mark('The request timed out'),
    hint: mark('Increase the timeout in Settings, or check that the server answers.'),
  },
  dns: {
    title: mark('Could not resolve the host'),
    hint: mark('Check the URL, your network and VPN. Variables in the host must be defined.'),
  },
  connect: {
    title: mark('Could not connect'),
    hint: mark('The server refused the connection or is not running on this port.'),
  },
  tls: {
    title: mark('TLS / certificate error'),
    hint: mark(
      'For self-signed certificates, turn off certificate verification for this request (Settings tab) or in the app settings.',
    ),
  },
  too_large: { title: mark('The response is too large') },
  redirects: { title: mark('Too many redirects') },
  url: {
    title: mark('The URL is not valid'),
    hint: mark('Check the URL; undefined {{variables}} are shown in red.'),
  },
  file: {
    title: mark('Cannot read a file'),
    hint: mark('A file in the body was moved or deleted.'),
  },
};
const OTHER = { title: mark('The request failed') };

/** A failed send: what went wrong, what to try, and the log of how far it got. */
export function ResponseErrorView({ error }: { error: HttpError }) {
  const cancelled = error.kind === 'cancelled';
  const card = CARDS[error.kind] ?? OTHER;
  return (
    <div className="resp">
      <div className="resp-bar">
        <StatusPill
          text={cancelled ? t('Cancelled') : t('Error')}
          tone={cancelled ? 'info' : 'error'}
        />
        {error.timings && (
          <span className="resp-total mono">{formatDuration(error.timings.total)}</span>
        )}
        <span className="resp-bar-fill" />
        <LayoutSwitch />
      </div>
      <div className="resp-scroll">
        <div
          className={`error-card${cancelled ? ' is-quiet' : ''}`}
          role={cancelled ? 'status' : 'alert'}
        >
          <span className="error-card-icon" aria-hidden="true">
            {cancelled ? <Ban size={18} /> : <AlertTriangle size={18} />}
          </span>
          <div>
            <div className="error-card-title">{t(card.title)}</div>
            {/* A cancel's message only repeats the title. */}
            {error.message && error.message !== card.title && (
              <div className="error-card-message">{error.message}</div>
            )}
            {'hint' in card && card.hint && <div className="error-card-hint">{t(card.hint)}</div>}
          </div>
        </div>
        {error.log.length > 0 && (
          <div className="resp-timeline">
            {error.timings && (
              <section>
                <h3>{t('Timings')}</h3>
                <TimingsChart timings={error.timings} />
              </section>
            )}
            <section>
              <h3>{t('Connection log')}</h3>
              <ConnectionLog log={error.log} truncated={false} />
            </section>
          </div>
        )}
      </div>
    </div>
  );
}
