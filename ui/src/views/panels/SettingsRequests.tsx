import { Info } from 'lucide-react';
import { t } from '../../i18n';
import type { Settings } from '../../stores/settings';
import { settingsStore, useSettings } from '../../stores/settings';
import { uiStore } from '../../stores/ui';
import { ChoiceGroup } from './ChoiceGroup';
import { SettingRow } from './SettingRow';
import { TimeoutField } from './TimeoutField';
import { ToggleSwitch } from './ToggleSwitch';

const update = (patch: Partial<Settings>) => settingsStore.getState().update(patch);

/** The defaults every send starts from. */
export function SettingsRequests() {
  const followRedirects = useSettings((s) => s.followRedirects);
  const verifyTls = useSettings((s) => s.verifyTls);
  const cookies = useSettings((s) => s.cookies);
  const httpVersion = useSettings((s) => s.httpVersion);
  return (
    <section className="settings-section" aria-labelledby="settings-requests">
      <h3 className="settings-section-title" id="settings-requests">
        {t('Requests')}
      </h3>
      <SettingRow label={t('Follow redirects')}>
        <ToggleSwitch
          checked={followRedirects}
          ariaLabel={t('Follow redirects')}
          onChange={(on) => update({ followRedirects: on })}
        />
      </SettingRow>
      <SettingRow label={t('Verify TLS certificates')}>
        <ToggleSwitch
          checked={verifyTls}
          ariaLabel={t('Verify TLS certificates')}
          onChange={(on) => update({ verifyTls: on })}
        >
          {!verifyTls && (
            <span className="settings-warning">
              {t('Off: self-signed certificates are accepted')}
            </span>
          )}
        </ToggleSwitch>
      </SettingRow>
      <SettingRow label={t('Cookies')}>
        <div className="settings-inline">
          <ToggleSwitch checked={cookies} onChange={(on) => update({ cookies: on })}>
            {t('Keep cookies from responses and send them back')}
          </ToggleSwitch>
          <button
            type="button"
            className="btn sm"
            onClick={() =>
              uiStore.getState().set({ settingsOpen: false, cookies: { domain: null } })
            }
          >
            {t('Manage…')}
          </button>
        </div>
      </SettingRow>
      <SettingRow label={t('Timeout')}>
        <TimeoutField />
      </SettingRow>
      <SettingRow label={t('HTTP version')}>
        <ChoiceGroup
          label={t('HTTP version')}
          value={httpVersion}
          choices={[
            { value: '1.1', label: 'HTTP/1.1' },
            { value: '2', label: 'HTTP/2' },
            { value: 'auto', label: t('Auto') },
          ]}
          onChange={(value) => update({ httpVersion: value })}
        />
      </SettingRow>
      <p className="settings-note">
        <Info size={14} aria-hidden="true" />
        <span>
          {t(
            'Requests can override redirects, certificate checks and cookies in their Settings tab.',
          )}
        </span>
      </p>
    </section>
  );
}
