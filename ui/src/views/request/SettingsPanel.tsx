import { Info } from 'lucide-react';
import { t } from '../../i18n';
import type { RequestSettings } from '../../logic/types';
import { editDraft } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';

type Choice = 'default' | 'on' | 'off';

interface Row {
  label: string;
  key: keyof RequestSettings;
  /** "Cookie jar" stores the opposite: its setting disables cookies. */
  inverted?: boolean;
}

const ROWS: Row[] = [
  { label: 'Follow redirects', key: 'followRedirects' },
  { label: 'Verify TLS certificate', key: 'strictSsl' },
  { label: 'Send body with GET', key: 'disableBodyPruning' },
  { label: 'Cookie jar', key: 'disableCookies', inverted: true },
];

function choiceOf(value: boolean | null | undefined, inverted?: boolean): Choice {
  if (typeof value !== 'boolean') return 'default';
  return value !== !!inverted ? 'on' : 'off';
}

function valueOf(choice: Choice, inverted?: boolean): boolean | null {
  if (choice === 'default') return null;
  return (choice === 'on') !== !!inverted;
}

const CHOICES: { value: Choice; label: string }[] = [
  { value: 'default', label: 'App default' },
  { value: 'on', label: 'On' },
  { value: 'off', label: 'Off' },
];

/** Per-request overrides of the transfer settings, each "App default" / "On" / "Off". */
export function SettingsPanel({ tab }: { tab: RequestTab }) {
  const settings = tab.draft.settings ?? {};
  const examples = tab.draft.examples ?? 0;
  return (
    <div className="panel-stack settings-panel">
      {ROWS.map((row) => {
        const current = choiceOf(settings[row.key], row.inverted);
        return (
          <div key={row.key} className="setting-row">
            <span className="setting-label" id={`${tab.id}-${row.key}`}>
              {t(row.label)}
            </span>
            <div className="segmented" role="radiogroup" aria-labelledby={`${tab.id}-${row.key}`}>
              {CHOICES.map((c) => (
                <button
                  key={c.value}
                  type="button"
                  role="radio"
                  aria-checked={current === c.value}
                  className={current === c.value ? 'is-on' : ''}
                  onClick={() =>
                    editDraft(tab.id, (d) => ({
                      ...d,
                      settings: { ...d.settings, [row.key]: valueOf(c.value, row.inverted) },
                    }))
                  }
                >
                  {t(c.label)}
                </button>
              ))}
            </div>
          </div>
        );
      })}
      <p className="note note-info">
        <Info size={14} aria-hidden="true" />
        <span>{t('These override the app settings for this request only.')}</span>
      </p>
      {examples > 0 && (
        <p className="note note-info">
          <Info size={14} aria-hidden="true" />
          <span>
            {t(
              'This request has {count} saved response example. It is kept but not shown yet.|This request has {count} saved response examples. They are kept but not shown yet.',
              { count: examples },
            )}
          </span>
        </p>
      )}
    </div>
  );
}
