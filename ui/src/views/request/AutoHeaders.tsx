import { ChevronRight, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { t } from '../../i18n';
import type { Prepared } from '../../logic/prepare';

/** "Headers added automatically": collapsed by default; warnings show either way. */
export function AutoHeaders({ prepared }: { prepared: Prepared }) {
  const [open, setOpen] = useState(false);
  const list = prepared.autoHeaders;
  return (
    <div className="auto-headers">
      <button
        type="button"
        className="auto-toggle"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <ChevronRight size={14} className={open ? 'is-open' : ''} aria-hidden="true" />
        {t('Headers added automatically ({count})', { count: list.length })}
      </button>
      {open && (
        <div className="auto-list">
          {list.map((h, i) => (
            <div key={`${h.key}:${i}`} className="auto-row">
              <span className="auto-key mono">{h.key}</span>
              <span className="auto-value mono">
                {h.value === '<calculated when sent>' ? t(h.value) : h.value}
              </span>
              <span className="auto-note">{t(h.noteKey, h.noteParams)}</span>
            </div>
          ))}
          <p className="auto-hint">
            {t('Add a header with the same name to replace any of these.')}
          </p>
        </div>
      )}
      {prepared.warnings.map((w, i) => (
        <p key={i} className="note note-warning" role="note">
          <TriangleAlert size={14} aria-hidden="true" />
          <span>{t(w.key, w.params)}</span>
        </p>
      ))}
    </div>
  );
}
