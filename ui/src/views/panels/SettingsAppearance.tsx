import { LANGUAGES, t } from '../../i18n';
import type { Settings } from '../../stores/settings';
import { settingsStore, useSettings } from '../../stores/settings';
import { ChoiceGroup } from './ChoiceGroup';
import { SettingRow } from './SettingRow';

const update = (patch: Partial<Settings>) => settingsStore.getState().update(patch);

/** Language, theme and where the response goes. */
export function SettingsAppearance() {
  const language = useSettings((s) => s.language);
  const theme = useSettings((s) => s.theme);
  const layout = useSettings((s) => s.layout);
  return (
    <section className="settings-section" aria-labelledby="settings-appearance">
      <h3 className="settings-section-title" id="settings-appearance">
        {t('Appearance')}
      </h3>
      <SettingRow label={t('Language')}>
        <ChoiceGroup
          label={t('Language')}
          value={language}
          choices={LANGUAGES.map((l) => ({ value: l.code, label: l.label }))}
          onChange={(value) => update({ language: value })}
        />
      </SettingRow>
      <SettingRow label={t('Theme')}>
        <ChoiceGroup
          label={t('Theme')}
          value={theme}
          choices={[
            { value: 'system', label: t('System') },
            { value: 'light', label: t('Light') },
            { value: 'dark', label: t('Dark') },
          ]}
          onChange={(value) => update({ theme: value })}
        />
      </SettingRow>
      <SettingRow label={t('Response')}>
        <ChoiceGroup
          label={t('Response')}
          value={layout}
          choices={[
            { value: 'stack', label: t('Below the request') },
            { value: 'side', label: t('Beside the request') },
          ]}
          onChange={(value) => update({ layout: value })}
        />
      </SettingRow>
    </section>
  );
}
