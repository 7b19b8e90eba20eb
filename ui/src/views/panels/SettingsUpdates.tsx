import { t } from '../../i18n';
import { timeLabel } from '../../logic/format';
import { canCheckNow, statusText } from '../../logic/updateRules';
import { settingsStore, useSettings } from '../../stores/settings';
import { updateStore, useUpdate } from '../../stores/update';
import { SettingRow } from './SettingRow';
import { ToggleSwitch } from './ToggleSwitch';

/** Automatic checks, where the update stands, and the one button that moves it on. */
export function SettingsUpdates() {
  const autoUpdate = useSettings((s) => s.autoUpdate);
  const status = useUpdate((s) => s.status);
  const line = statusText(status, timeLabel);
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
      <SettingRow label={t('Status')}>
        <div className="settings-inline">
          <span className="settings-update-status" aria-live="polite">
            {t(line.key, line.params)}
          </span>
          {status.state === 'ready' ? (
            <button
              type="button"
              className="btn sm primary"
              onClick={() => void updateStore.getState().install()}
            >
              {t('Restart to update')}
            </button>
          ) : (
            <button
              type="button"
              className="btn sm"
              disabled={!canCheckNow(status)}
              onClick={() => void updateStore.getState().check(true)}
            >
              {t('Check now')}
            </button>
          )}
        </div>
      </SettingRow>
    </section>
  );
}
