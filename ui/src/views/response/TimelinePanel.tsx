import { t } from '../../i18n';
import type { ResponseMeta } from '../../logic/types';
import { ConnectionLog } from './ConnectionLog';
import { TimingsChart } from './TimingsChart';

/** Where the request went, how long each phase took, and the protocol log. */
export function TimelinePanel({ meta }: { meta: ResponseMeta }) {
  return (
    <div className="resp-scroll resp-timeline">
      <div className="timeline-facts">
        <span className="mono timeline-url">{meta.url}</span>
        {meta.remoteAddress && (
          <span>{t('Remote address {address}', { address: meta.remoteAddress })}</span>
        )}
        {meta.httpVersion && <span className="mono">{`HTTP/${meta.httpVersion}`}</span>}
        {meta.redirects > 0 && (
          <span>{t('{count} redirect|{count} redirects', { count: meta.redirects })}</span>
        )}
      </div>
      <section>
        <h3>{t('Timings')}</h3>
        <TimingsChart timings={meta.timings} />
      </section>
      <section>
        <h3>{t('Connection log')}</h3>
        <ConnectionLog log={meta.log} truncated={meta.logTruncated} />
      </section>
    </div>
  );
}
