import { useEffect, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import { t } from '../../i18n';

/** Shown while a run goes on; a long one also tells how long it has taken so far. */
export function ImportRunning() {
  const [started] = useState(() => Date.now());
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setElapsed(Date.now() - started), 1000);
    return () => clearInterval(timer);
  }, [started]);

  return (
    <div className="import-running" role="status" aria-live="polite">
      <LoaderCircle className="spin import-spinner" size={28} aria-hidden="true" />
      <div className="import-running-text">{t('Importing…')}</div>
      <div className="import-progress" aria-hidden="true">
        <div className="import-progress-bar" />
      </div>
      <div className="import-running-time">
        {elapsed >= 2000 ? t('{time} s', { time: Math.floor(elapsed / 1000) }) : ' '}
      </div>
    </div>
  );
}
