import { t } from '../../i18n';
import { formatDuration, formatSize, statusTone } from '../../logic/format';
import { useTabs } from '../../stores/tabs';

/** The response of a request tab; until the full response view, its status line. */
export function ResponsePane({ tabId }: { tabId: string }) {
  const state = useTabs((s) => s.responses[tabId]);
  if (!state) return <div className="response-empty">{t('Response')}</div>;
  if (state.status === 'loading') {
    return (
      <div className="response-status" data-testid="response-status" aria-busy="true">
        …
      </div>
    );
  }
  if (state.status === 'error') {
    return (
      <div className="response-status tone-error" data-testid="response-status">
        <span className="response-error-kind">{state.error.kind}</span>
        <span>{state.error.message}</span>
      </div>
    );
  }
  const m = state.meta;
  return (
    <div className={`response-status tone-${statusTone(m.status)}`} data-testid="response-status">
      <span className="response-code">
        {m.status} {m.statusText}
      </span>
      <span>{formatDuration(m.timings?.total)}</span>
      <span>{formatSize(m.bodySize)}</span>
    </div>
  );
}
