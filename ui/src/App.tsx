import { useEffect } from 'react';
import { api } from './adapter';
import { setLanguage as setDictionaryLanguage, t } from './i18n';
import { useSettings } from './stores/settings';
import { applyTheme } from './stores/theme';

/** Three decorative window buttons: the browser preview stands in for the desktop window. */
function PreviewTrafficLights() {
  return (
    <div className="traffic-lights" aria-hidden="true">
      <span className="traffic-light close" />
      <span className="traffic-light minimize" />
      <span className="traffic-light zoom" />
    </div>
  );
}

function useThemeFollower() {
  const theme = useSettings((s) => s.theme);
  useEffect(() => {
    applyTheme(theme);
    api()
      .setWindowTheme(theme === 'system' ? null : theme)
      .catch(() => {});
    if (theme !== 'system') return;
    const media = window.matchMedia('(prefers-color-scheme: dark)');
    const follow = () => applyTheme('system');
    media.addEventListener('change', follow);
    return () => media.removeEventListener('change', follow);
  }, [theme]);
}

function useBackEndLanguage() {
  const language = useSettings((s) => s.language);
  useEffect(() => {
    api()
      .setLanguage(language)
      .catch(() => {});
  }, [language]);
}

/** Applies the language to the dictionary first, and rebuilds every view when it changes. */
export function App() {
  const language = useSettings((s) => s.language);
  setDictionaryLanguage(language);
  useThemeFollower();
  useBackEndLanguage();
  return <Frame key={language} />;
}

function Frame() {
  const isDesktop = api().isDesktop;
  const sidebarHidden = useSettings((s) => s.sidebarHidden);
  const sidebarWidth = useSettings((s) => s.sidebarWidth);
  const info = useSettings((s) => s.appInfo);

  const classes = ['app', isDesktop ? 'is-desktop' : 'is-preview'];
  if (sidebarHidden) classes.push('sidebar-hidden');

  return (
    <div className={classes.join(' ')}>
      {!sidebarHidden && (
        <aside className="sidebar" style={{ width: sidebarWidth }}>
          <div className="sidebar-head drag-region">{!isDesktop && <PreviewTrafficLights />}</div>
        </aside>
      )}
      <main className="workspace">
        <div className="tab-bar drag-region" />
        <section className="welcome drag-region">
          <div className="welcome-logo" aria-hidden="true">
            Q
          </div>
          <h1>Quenderby</h1>
          <p className="welcome-tagline">
            {t('A fast REST client. Everything stays on this Mac.')}
          </p>
          <dl className="app-facts">
            <dt>{t('Version')}</dt>
            <dd data-testid="app-version">{info?.version ?? '—'}</dd>
            <dt>{t('Data folder')}</dt>
            <dd data-testid="data-dir" className="mono">
              {info?.dataDir ?? '—'}
            </dd>
          </dl>
        </section>
      </main>
    </div>
  );
}
