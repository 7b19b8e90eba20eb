import { useEffect, useState } from 'react';
import { t } from '../../i18n';
import { sanitizeTimeout } from '../../logic/settingsRules';
import { settingsStore, useSettings } from '../../stores/settings';

/** The transfer time limit in ms; whatever is typed is stored as a whole number, at least 0. */
export function TimeoutField() {
  const stored = useSettings((s) => s.timeoutMs);
  const [text, setText] = useState(String(stored));
  const [editing, setEditing] = useState(false);
  // While the user types, their text stays as typed; otherwise it follows the stored value.
  useEffect(() => {
    if (!editing) setText(String(stored));
  }, [stored, editing]);
  return (
    <div className="timeout-field">
      <input
        type="number"
        className="input mono"
        min={0}
        step={1000}
        value={text}
        aria-label={t('Timeout')}
        onFocus={() => setEditing(true)}
        onBlur={() => setEditing(false)}
        onChange={(e) => {
          setText(e.target.value);
          settingsStore.getState().update({ timeoutMs: sanitizeTimeout(e.target.value) });
        }}
      />
      <span className="muted">{t('ms, 0 = no limit')}</span>
    </div>
  );
}
