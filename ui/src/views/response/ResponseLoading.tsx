import { useEffect, useState } from 'react';
import { t } from '../../i18n';
import { formatDuration } from '../../logic/format';
import { LayoutSwitch } from './LayoutSwitch';

const REFRESH_MS = 100;

/** A send in flight: how long it has run, and the way to stop it. */
export function ResponseLoading({ startedAt, onCancel }: { startedAt: number; onCancel(): void }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  return (
    <div className="resp">
      <div className="resp-bar">
        <span className="resp-label">{t('Response')}</span>
        <span className="resp-bar-fill" />
        <LayoutSwitch />
      </div>
      <div className="resp-loading" role="status">
        <span className="spinner" aria-hidden="true" />
        <span className="resp-elapsed mono">{formatDuration(Math.max(0, now - startedAt))}</span>
        <button type="button" className="button" onClick={onCancel}>
          {t('Cancel')}
        </button>
      </div>
    </div>
  );
}
