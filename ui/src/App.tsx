import { useEffect } from 'react';
import { api } from './adapter';
import { setLanguage as setDictionaryLanguage } from './i18n';
import { useSettings } from './stores/settings';
import { applyTheme } from './stores/theme';
import { Frame } from './views/frame/Frame';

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
