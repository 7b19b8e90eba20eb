import { t } from '../../i18n';
import { useSlice } from '../../stores/slice';
import { settingsStore } from '../../stores/settings';
import { SettingRow } from './SettingRow';

/** Version, user agent and data folder, once the back end has told them. */
export function SettingsAbout() {
  const info = useSlice(settingsStore, (s) => s.appInfo);
  if (!info) return null;
  return (
    <section className="settings-section" aria-labelledby="settings-about">
      <h3 className="settings-section-title" id="settings-about">
        {t('About')}
      </h3>
      <SettingRow label={t('Version')}>
        <span className="selectable">{info.version}</span>
      </SettingRow>
      <SettingRow label={t('User agent')}>
        <span className="selectable mono">{info.userAgent}</span>
      </SettingRow>
      <SettingRow label={t('Data folder')}>
        {/* Selectable so the user can copy it into a file manager or a terminal. */}
        <span className="selectable mono settings-path" data-testid="data-folder">
          {info.dataDir}
        </span>
      </SettingRow>
    </section>
  );
}
