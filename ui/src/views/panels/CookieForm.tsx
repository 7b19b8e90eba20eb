import { useId } from 'react';
import { t } from '../../i18n';
import { datedExpiry, fromLocalInput, toLocalInput } from '../../logic/cookieRules';
import type { Cookie } from '../../logic/types';
import { ChoiceGroup } from './ChoiceGroup';
import { ToggleSwitch } from './ToggleSwitch';

export interface CookieFormProps {
  draft: Cookie;
  /** The cookie being edited as the jar holds it; null for a new one. */
  original: Cookie | null;
  saving: boolean;
  onChange: (draft: Cookie) => void;
  onSave: () => void;
  onCancel: () => void;
  onDelete: () => void;
}

type Expiry = 'session' | 'date';

/** Adds a cookie or edits one; a renamed cookie replaces the old one when saved. */
export function CookieForm({
  draft,
  original,
  saving,
  onChange,
  onSave,
  onCancel,
  onDelete,
}: CookieFormProps) {
  const id = useId();
  const editing = original !== null;
  const edit = (patch: Partial<Cookie>) => onChange({ ...draft, ...patch });
  const expiry: Expiry = draft.expires > 0 ? 'date' : 'session';
  const title = editing ? t('Edit cookie') : t('New cookie');

  return (
    <form
      className="cookie-form"
      aria-label={title}
      onSubmit={(e) => {
        e.preventDefault();
        if (!saving) onSave();
      }}
    >
      <h3 className="cookie-form-title">{title}</h3>
      <div className="cookie-form-grid">
        <label className="field cookie-form-domain" htmlFor={`${id}-domain`}>
          <span className="field-label">{t('Domain')}</span>
          <input
            id={`${id}-domain`}
            className="input"
            value={draft.domain}
            placeholder="api.example.com"
            spellCheck={false}
            autoComplete="off"
            autoFocus={!editing}
            onChange={(e) => edit({ domain: e.target.value })}
          />
        </label>
        <div className="cookie-form-sub">
          <ToggleSwitch
            checked={draft.includeSubdomains}
            onChange={(on) => edit({ includeSubdomains: on })}
          >
            {t('And subdomains')}
          </ToggleSwitch>
        </div>
        <label className="field" htmlFor={`${id}-name`}>
          <span className="field-label">{t('cookie::Name')}</span>
          <input
            id={`${id}-name`}
            className="input mono"
            value={draft.name}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => edit({ name: e.target.value })}
          />
        </label>
        <label className="field" htmlFor={`${id}-path`}>
          <span className="field-label">{t('Path')}</span>
          <input
            id={`${id}-path`}
            className="input mono"
            value={draft.path}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => edit({ path: e.target.value })}
          />
        </label>
        <label className="field cookie-form-wide" htmlFor={`${id}-value`}>
          <span className="field-label">{t('Value')}</span>
          <input
            id={`${id}-value`}
            className="input mono"
            value={draft.value}
            spellCheck={false}
            autoComplete="off"
            autoFocus={editing}
            onChange={(e) => edit({ value: e.target.value })}
          />
        </label>
        <div className="field cookie-form-wide">
          <span className="field-label" id={`${id}-expires`}>
            {t('Expires')}
          </span>
          <div className="cookie-expiry">
            <ChoiceGroup<Expiry>
              label={t('Expires')}
              value={expiry}
              choices={[
                { value: 'session', label: t('Session') },
                { value: 'date', label: t('On a date') },
              ]}
              onChange={(choice) =>
                edit({
                  expires: choice === 'session' ? 0 : datedExpiry(draft, Date.now() / 1000),
                })
              }
            />
            {expiry === 'date' && (
              <input
                type="datetime-local"
                className="input cookie-expiry-date"
                step={60}
                aria-labelledby={`${id}-expires`}
                value={toLocalInput(draft.expires)}
                onChange={(e) => {
                  const seconds = fromLocalInput(e.target.value);
                  if (seconds !== null) edit({ expires: seconds });
                }}
              />
            )}
          </div>
        </div>
        <div className="cookie-form-flags cookie-form-wide">
          <ToggleSwitch checked={draft.secure} onChange={(on) => edit({ secure: on })}>
            {t('Only over HTTPS')}
          </ToggleSwitch>
          <ToggleSwitch checked={draft.httpOnly} onChange={(on) => edit({ httpOnly: on })}>
            HttpOnly
          </ToggleSwitch>
        </div>
        <p className="cookie-form-note cookie-form-wide">
          {t('Session cookies are kept until you delete them.')}
        </p>
      </div>
      <div className="cookie-form-buttons">
        {editing && (
          <button type="button" className="btn danger-text" onClick={onDelete}>
            {t('Delete')}
          </button>
        )}
        <span className="spacer" />
        <button type="button" className="btn" onClick={onCancel}>
          {t('Cancel')}
        </button>
        <button type="submit" className="btn primary" disabled={saving}>
          {t('Save')}
        </button>
      </div>
    </form>
  );
}
