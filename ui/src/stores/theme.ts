export type ThemeSetting = 'system' | 'light' | 'dark';
export type Theme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'qd-theme';

/** The same rule the host document applies before the first paint. */
export function resolveTheme(setting: unknown, systemDark: boolean): Theme {
  return setting === 'dark' || (setting !== 'light' && systemDark) ? 'dark' : 'light';
}

export function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

export function applyTheme(setting: ThemeSetting): Theme {
  const theme = resolveTheme(setting, systemPrefersDark());
  document.documentElement.setAttribute('data-theme', theme);
  return theme;
}

/** Remembered for the host document's next first paint; storage failures do not matter. */
export function rememberTheme(setting: ThemeSetting, storage: Pick<Storage, 'setItem'> | null) {
  try {
    storage?.setItem(THEME_STORAGE_KEY, JSON.stringify(setting));
  } catch {
    // Private browsing or a full storage: the next start simply follows the default.
  }
}
