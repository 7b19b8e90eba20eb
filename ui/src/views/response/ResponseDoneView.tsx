import { useMemo, useState } from 'react';
import { t } from '../../i18n';
import { formatSize } from '../../logic/format';
import { responseCookies } from '../../logic/setCookie';
import type { ResponseMeta } from '../../logic/types';
import { BodyPanel } from './BodyPanel';
import { CookiesPanel } from './CookiesPanel';
import { HeadersPanel } from './HeadersPanel';
import { LayoutSwitch } from './LayoutSwitch';
import { StatusPill } from './StatusPill';
import { TimelinePanel } from './TimelinePanel';
import { TotalTime } from './TotalTime';
import { useTabStrip } from '../../widgets/useTabStrip';

export type ResponsePanel = 'body' | 'headers' | 'cookies' | 'timeline';

const PANELS: ResponsePanel[] = ['body', 'headers', 'cookies', 'timeline'];

/** A received response: sub-tabs, the status, the time and the size. */
export function ResponseDoneView({
  meta,
  restored,
  panel,
  onPanel,
}: {
  meta: ResponseMeta;
  restored: boolean;
  panel: ResponsePanel;
  onPanel(panel: ResponsePanel): void;
}) {
  // Pretty is the view's own choice: a rebuilt view starts pretty again.
  const [pretty, setPretty] = useState(true);
  const cookies = useMemo(() => responseCookies(meta.headers), [meta.headers]);
  const labels: Record<ResponsePanel, string> = {
    body: t('Body'),
    headers: t('Headers'),
    cookies: t('Cookies'),
    timeline: t('Timeline'),
  };
  const badges: Partial<Record<ResponsePanel, number>> = {
    headers: meta.headers.length,
    ...(cookies.length > 0 ? { cookies: cookies.length } : {}),
  };
  const shown = PANELS.includes(panel) ? panel : 'body';
  const strip = useTabStrip<HTMLDivElement>(shown);

  return (
    <div className="resp">
      <div className="resp-bar">
        <div ref={strip} className="subtabs" role="tablist" aria-label={t('Response')}>
          {PANELS.map((p) => (
            <button
              key={p}
              type="button"
              role="tab"
              aria-selected={shown === p}
              className={shown === p ? 'is-active' : ''}
              onClick={() => onPanel(p)}
            >
              {labels[p]}
              {badges[p] !== undefined && <span className="subtab-badge">{badges[p]}</span>}
            </button>
          ))}
        </div>
        <span className="resp-bar-fill" />
        <StatusPill status={meta.status} text={meta.statusText} />
        <TotalTime timings={meta.timings} />
        <span
          className="resp-size mono"
          title={t('Body {body} · headers {headers}', {
            body: formatSize(meta.bodySize),
            headers: formatSize(meta.headersSize),
          })}
        >
          {formatSize(meta.bodySize)}
        </span>
        {restored && (
          <span className="history-badge" title={t('Shown from history')}>
            {t('history')}
          </span>
        )}
        <LayoutSwitch />
      </div>
      <div className="resp-content" role="tabpanel">
        {shown === 'body' && <BodyPanel meta={meta} pretty={pretty} onPretty={setPretty} />}
        {shown === 'headers' && <HeadersPanel headers={meta.headers} />}
        {shown === 'cookies' && <CookiesPanel meta={meta} cookies={cookies} />}
        {shown === 'timeline' && <TimelinePanel meta={meta} />}
      </div>
    </div>
  );
}
