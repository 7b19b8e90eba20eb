import { t } from '../../i18n';
import { settingsStore, useSettings } from '../../stores/settings';
import { SettingRow } from './SettingRow';
import { ToggleSwitch } from './ToggleSwitch';

/** Automatic checks, where the update stands, and the one button that moves it on. */
export function SettingsUpdates() {
  const autoUpdate = useSettings((s) => s.autoUpdate);
  return (
    <section className="settings-section" aria-labelledby="settings-updates">
      <h3 className="settings-section-title" id="settings-updates">
        {t('Updates')}
      </h3>
      <SettingRow label={t('Check automatically')}>
        <ToggleSwitch
          checked={autoUpdate}
          ariaLabel={t('Check automatically')}
          onChange={(on) => settingsStore.getState().update({ autoUpdate: on })}
        />
      </SettingRow>
    </section>
  );
}
