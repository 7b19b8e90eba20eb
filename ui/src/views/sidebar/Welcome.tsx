import { t } from '../../i18n';
import { useSettings } from '../../stores/settings';

/** Shown in the body while no tab is open. */
export function Welcome() {
  const info = useSettings((s) => s.appInfo);
  return (
    <section className="welcome drag-region">
      <div className="welcome-logo" aria-hidden="true">
        Q
      </div>
      <h1>Quenderby</h1>
      <p className="welcome-tagline">{t('A fast REST client. Everything stays on this Mac.')}</p>
      <dl className="app-facts">
        <dt>{t('Version')}</dt>
        <dd data-testid="app-version">{info?.version ?? '—'}</dd>
        <dt>{t('Data folder')}</dt>
        <dd data-testid="data-dir" className="mono">
          {info?.dataDir ?? '—'}
        </dd>
      </dl>
    </section>
  );
}
